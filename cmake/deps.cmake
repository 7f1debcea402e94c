# Every library comes from Debian 12's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
if(CLACKWAVE_TESTS)
  find_package(GTest REQUIRED)
endif()

pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xi xtst)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 gio-2.0 gdk-pixbuf-2.0 dbusmenu-glib-0.4)
pkg_check_modules(LAME QUIET IMPORTED_TARGET lame)
pkg_check_modules(SOXR QUIET IMPORTED_TARGET soxr)
find_library(MP3LAME_LIBRARY mp3lame)

# Adds a GoogleTest executable and registers its tests with ctest (tests/CMakeLists.txt).
#   cw_add_tests(NAME test_state SOURCES ... LIBS cw_state)
function(cw_add_tests)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT CLACKWAVE_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} cw_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${T_NAME} clackwave_modules)
  set_property(TARGET ${T_NAME} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/host_exports.list)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    CW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CW_STAGE_DIR="${CLACKWAVE_STAGE_DIR}" CW_TEST_PROGRAM="${T_NAME}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# An end-to-end test: tests/e2e/NAME_e2e_test.py on the staged program under
# WebKitWebDriver, with the test tray host; screenshots go to e2e-artifacts/.
function(cw_add_e2e NAME TIMEOUT)
  if(NOT CLACKWAVE_TESTS)
    return()
  endif()
  add_test(NAME e2e_${NAME} COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/${NAME}_e2e_test.py)
  set_tests_properties(e2e_${NAME} PROPERTIES TIMEOUT ${TIMEOUT} LABELS e2e
    ENVIRONMENT "CW_STAGE_DIR=${CLACKWAVE_STAGE_DIR};CW_SNI_WATCHER=$<TARGET_FILE:sni_watcher>;CW_ARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts")
  # SERIAL: the test types on the shared display while its own window is
  # hidden, so the keys would land in whatever window another test has open.
  if("SERIAL" IN_LIST ARGN)
    set_tests_properties(e2e_${NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# Adds a benchmark program (prints figures; not run by ctest), built only
# with CLACKWAVE_BENCH (bench/CMakeLists.txt).
#   cw_add_bench(NAME pack_cache SOURCES pack_cache.cpp LIBS cw_state DEPENDS builtin_packs)
function(cw_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT CLACKWAVE_BENCH)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
  add_dependencies(${B_NAME} clackwave_modules)
  target_compile_definitions(${B_NAME} PRIVATE CW_STAGE_DIR="${CLACKWAVE_STAGE_DIR}")
  foreach(dependency ${B_DEPENDS})
    if(TARGET ${dependency})
      add_dependencies(${B_NAME} ${dependency})
    endif()
  endforeach()
endfunction()
