# Application shell: start-up, command line, single instance, console mode.
cw_add_tests(NAME test_shell SOURCES
  tests/shell/cli_test.cpp
  tests/shell/deep_link_test.cpp
  tests/shell/single_instance_test.cpp
  tests/shell/startup_test.cpp
  tests/shell/soundpack_import_test.cpp
  LIBS cw_shell
)
