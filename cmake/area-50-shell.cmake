# Application shell: start-up, command line, single instance, console mode.
add_library(cw_shell STATIC
  src/libs/startup.cpp
  src/libs/cli.cpp
  src/libs/deep_link.cpp
  src/libs/single_instance.cpp
  src/libs/console_mode.cpp
  src/platform/linux/single_instance_lock.cpp
)
target_link_libraries(cw_shell PUBLIC cw_base cw_input cw_audio cw_packs cw_mood cw_app)
cw_register_library(cw_shell)

cw_add_tests(NAME test_shell SOURCES
  tests/shell/cli_test.cpp
  tests/shell/deep_link_test.cpp
  tests/shell/single_instance_test.cpp
  tests/shell/startup_test.cpp
  LIBS cw_shell
)
