# Shared helpers, the platform layer, the data folder, logging, the trace.
# The generated Unicode tables against ICU, which only this test links.
cw_add_tests(NAME test_unicode LIBS cw_utils ICU::uc SOURCES tests/base/unicode_tables_test.cpp)
# Our SHA-256 against OpenSSL, which only this test links.
cw_add_tests(NAME test_sha256 LIBS cw_utils OpenSSL::Crypto SOURCES tests/base/sha256_test.cpp)
cw_add_tests(NAME test_base LIBS cw_state SOURCES
  tests/base/result_test.cpp
  tests/base/log_buffer_test.cpp
  tests/base/text_test.cpp
  tests/base/paths_test.cpp
  tests/base/trace_test.cpp
  tests/base/notice_test.cpp
  tests/base/log_export_test.cpp
  tests/base/platform_test.cpp
  tests/base/ending_test.cpp
  tests/base/manifest_test.cpp
  tests/base/auto_start_test.cpp
  tests/base/file_test.cpp
  tests/base/job_pool_test.cpp
)

cw_add_bench(NAME trace_stamp SOURCES bench/trace_stamp.cpp LIBS cw_state)
