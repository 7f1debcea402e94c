# Settings store, data folder, logging: subsystem 1 and the shared helpers.
target_sources(cw_base PRIVATE
  src/utils/result.cpp
  src/utils/log.cpp
  src/utils/log_buffer.cpp
)
cw_add_tests(NAME test_base SOURCES
  tests/base/result_test.cpp
  tests/base/log_buffer_test.cpp
)
