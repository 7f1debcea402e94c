# Online services: the updater, the pack and theme library, the launch ping,
# linked by the shell. The HTTP transport (libcurl) is the private module
# lib/clackwave/libclackwave-http.so, opened by the first request, so console
# mode and the input worker never map libcurl.
set(CLACKWAVE_RELEASES_API_BASE "https://api.github.com" CACHE STRING "Base address of the release host's REST interface")
set(CLACKWAVE_RELEASES_SITE_BASE "https://github.com" CACHE STRING "Base address of the release host's web site")
set(CLACKWAVE_WEB_SERVICE_BASE "" CACHE STRING "Base address of the product's web service (library, launch ping); empty: none")
set(CLACKWAVE_PACK_EDITOR_BASE "" CACHE STRING "Address of the online sound-pack editor; empty: none, and the links to it are disabled")
# The page links to it and the browser opens it, so only a plain https address will do.
if(NOT CLACKWAVE_PACK_EDITOR_BASE STREQUAL "" AND NOT CLACKWAVE_PACK_EDITOR_BASE MATCHES "^https://[A-Za-z0-9.-]+(/[^\"?# ]*)?$")
  message(FATAL_ERROR "CLACKWAVE_PACK_EDITOR_BASE must be an https address without a port, user, query or fragment: ${CLACKWAVE_PACK_EDITOR_BASE}")
endif()

add_library(cw_update_state STATIC
  src/libs/online/installed_copy.cpp
  src/libs/online/services.cpp
  src/libs/online/update_errors.cpp
  src/libs/online/checksum.cpp
  src/libs/online/update_state.cpp
)
target_link_libraries(cw_update_state PUBLIC cw_state)
target_compile_definitions(cw_update_state PRIVATE
  CLACKWAVE_RELEASES_API_BASE="${CLACKWAVE_RELEASES_API_BASE}"
  CLACKWAVE_RELEASES_SITE_BASE="${CLACKWAVE_RELEASES_SITE_BASE}"
  CLACKWAVE_WEB_SERVICE_BASE="${CLACKWAVE_WEB_SERVICE_BASE}"
  CLACKWAVE_PACK_EDITOR_BASE="${CLACKWAVE_PACK_EDITOR_BASE}")

add_library(cw_online STATIC
  src/libs/online/http.cpp
  src/libs/online/auto_updater.cpp
  src/libs/online/update_checks.cpp
  src/libs/online/update_installer.cpp
  src/libs/online/library_client.cpp
  src/libs/online/library_flows.cpp
  src/libs/online/telemetry.cpp
)
target_link_libraries(cw_online PUBLIC cw_update_state cw_state)
target_link_libraries(cw_shell PUBLIC cw_online)

cw_add_module(NAME clackwave_http FILE clackwave-http SOURCES src/libs/online/http_curl.cpp LIBS CURL::libcurl)

if(CLACKWAVE_TESTS)
  pkg_check_modules(CW_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  cw_add_tests(NAME test_online SOURCES
    tests/online/local_server.cpp
    tests/online/versions_test.cpp
    tests/online/http_test.cpp
    tests/online/releases_test.cpp
    tests/online/update_state_test.cpp
    tests/online/update_checks_test.cpp
    tests/online/installer_test.cpp
    tests/online/library_test.cpp
    tests/online/links_test.cpp
    tests/online/telemetry_test.cpp
    tests/online/theme_images_test.cpp
    LIBS cw_online cw_shell PkgConfig::CW_HTTPLIB OpenSSL::SSL
  )
  add_dependencies(test_online clackwave_modules)
  # The addresses as a build that sets the editor option has them.
  cw_add_tests(NAME test_pack_editor_option SOURCES
    tests/online/pack_editor_option_test.cpp
    src/libs/online/services.cpp
    src/libs/online/installed_copy.cpp
    LIBS cw_state
  )
  target_compile_definitions(test_pack_editor_option PRIVATE CLACKWAVE_PACK_EDITOR_BASE="https://editor.example.org/")
  # The installer command's source compiled as a release build has it.
  cw_add_tests(NAME test_release_installer SOURCES
    tests/online/release_installer_test.cpp
    LIBS cw_state
  )
endif()

cw_add_bench(NAME online_startup SOURCES bench/online_startup.cpp tests/online/local_server.cpp
  LIBS cw_online cw_state OpenSSL::SSL)
if(TARGET online_startup)
  pkg_check_modules(CW_HTTPLIB_BENCH REQUIRED IMPORTED_TARGET cpp-httplib)
  target_link_libraries(online_startup PRIVATE PkgConfig::CW_HTTPLIB_BENCH)
  target_include_directories(online_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()

# End-to-end: library links in the real window against a library on 127.0.0.1.
cw_add_e2e(library 600)
# The Settings page's update check and install against a release host on 127.0.0.1.
cw_add_e2e(updates 600)
