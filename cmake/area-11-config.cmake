# Settings record, its file, the JSON layer and the JSON store routines.
target_sources(cw_base PRIVATE
  src/utils/json/json.cpp
  src/utils/json/record_reader.cpp
  src/utils/json_store.cpp
  src/utils/rfc3339.cpp
  src/utils/theme_records.cpp
  src/utils/update_records.cpp
  src/utils/config.cpp
  src/utils/config_file.cpp
  src/state/config.cpp
  src/state/soundpack_library/first_seen.cpp
)
cw_add_tests(NAME test_config SOURCES
  tests/config/json_test.cpp
  tests/config/json_store_test.cpp
  tests/config/config_record_test.cpp
  tests/config/config_file_test.cpp
  tests/config/saved_theme_entry_test.cpp
)
