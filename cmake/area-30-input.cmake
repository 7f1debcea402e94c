# Input capture: the input worker and its host, the device list, the fallback
# hook listener and focused-window poller, the key-name table.
add_library(cw_input STATIC
  src/state/keyboard.cpp
)
target_link_libraries(cw_input PUBLIC cw_base PkgConfig::X11)
cw_register_library(cw_input)

cw_add_tests(NAME test_input LIBS cw_input SOURCES
  tests/input/key_names_test.cpp
  tests/input/channel_test.cpp
)
