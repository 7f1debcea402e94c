# Settings store, data folder, logging: subsystem 1 and the shared helpers.
pkg_check_modules(CW_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_sources(cw_base PRIVATE
  src/utils/result.cpp
  src/utils/log.cpp
  src/utils/log_buffer.cpp
  src/utils/text.cpp
  src/state/paths.cpp
  src/utils/path.cpp
  src/platform/linux/process.cpp
  src/platform/linux/folders.cpp
  src/platform/linux/ending.cpp
  src/platform/linux/file.cpp
  src/platform/linux/desktop.cpp
  src/platform/linux/os_info.cpp
  src/utils/notice.cpp
  src/libs/trace.cpp
  src/libs/console_attach.cpp
  src/utils/manifest.cpp
  src/libs/auto_start.cpp
  src/utils/siphash.cpp
)
# Only the desktop hand-over (open a folder, show a file) needs GIO.
target_link_libraries(cw_base PRIVATE PkgConfig::CW_GIO)
cw_add_tests(NAME test_base SOURCES
  tests/base/result_test.cpp
  tests/base/log_buffer_test.cpp
  tests/base/text_test.cpp
  tests/base/paths_test.cpp
  tests/base/trace_test.cpp
  tests/base/notice_test.cpp
  tests/base/log_export_test.cpp
  tests/base/platform_test.cpp
  tests/base/ending_test.cpp
  tests/base/file_test.cpp
  tests/base/manifest_test.cpp
  tests/base/auto_start_test.cpp
)

add_executable(trace_stamp bench/trace_stamp.cpp)
target_link_libraries(trace_stamp PRIVATE cw_base)
