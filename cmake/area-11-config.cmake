# Settings record, its file, the JSON layer and the JSON store routines.
target_sources(cw_base PRIVATE
  src/utils/json/json.cpp
  src/utils/json/record_reader.cpp
  src/utils/json_store.cpp
)
cw_add_tests(NAME test_config SOURCES
  tests/config/json_test.cpp
  tests/config/json_store_test.cpp
)
