# Settings record, its file, the JSON layer and the JSON store routines.
target_sources(cw_base PRIVATE
)
cw_add_tests(NAME test_config SOURCES
  tests/base/result_test.cpp
)
