# Settings store, data folder, logging: subsystem 1 and the shared helpers.
target_sources(cw_base PRIVATE
  src/utils/result.cpp
)
cw_add_tests(NAME test_base SOURCES
  tests/base/result_test.cpp
)
