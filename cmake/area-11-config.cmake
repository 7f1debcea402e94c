# Settings record, its file, the JSON layer and the JSON store routines.
cw_add_tests(NAME test_config LIBS cw_state SOURCES
  tests/config/json_test.cpp
  tests/config/json_store_test.cpp
  tests/config/config_record_test.cpp
  tests/config/config_file_test.cpp
  tests/config/saved_theme_entry_test.cpp
)
