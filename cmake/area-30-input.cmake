# Input capture: the input worker and its host, the device list, the fallback
# hook listener and focused-window poller, the key-name table.
cw_add_tests(NAME test_input LIBS cw_input PkgConfig::X11 SOURCES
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
cw_add_bench(NAME input_latency SOURCES bench/input_latency.cpp LIBS cw_input PkgConfig::X11)
