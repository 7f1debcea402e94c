# Input capture: the input worker and its host, the device list, the fallback
# hook listener and focused-window poller, the key-name table.
add_library(cw_input STATIC
  src/state/keyboard.cpp
  src/libs/input_device_manager.cpp
  src/libs/rawinput_listener.cpp
  src/libs/input_worker.cpp
  src/libs/input_worker_host.cpp
  src/libs/input_listener.cpp
  src/libs/focused_input_listener.cpp
  src/libs/input_manager.cpp
  src/platform/linux/input_devices.cpp
  src/platform/linux/xi2_source.cpp
  src/platform/linux/evdev_source.cpp
  src/platform/linux/global_hook_x11.cpp
  src/platform/linux/key_state_x11.cpp
)
target_link_libraries(cw_input PUBLIC cw_base PkgConfig::X11)
cw_register_library(cw_input)

cw_add_tests(NAME test_input LIBS cw_input SOURCES
  tests/input/key_names_test.cpp
  tests/input/channel_test.cpp
  tests/input/input_device_manager_test.cpp
  tests/input/rawinput_listener_test.cpp
  tests/input/input_worker_host_test.cpp
  tests/input/input_listener_test.cpp
  tests/input/x11_input_test.cpp
  tests/input/worker_main.cpp
)

# From an X server event to the string on the engine's channel.
add_executable(input_latency bench/input_latency.cpp)
target_link_libraries(input_latency PRIVATE cw_input cw_base)
