# Every library comes from Debian 12's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(GTest REQUIRED)

pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xi xtst)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 gio-2.0 gdk-pixbuf-2.0 dbusmenu-glib-0.4)
pkg_check_modules(LAME QUIET IMPORTED_TARGET lame)
pkg_check_modules(SOXR QUIET IMPORTED_TARGET soxr)
find_library(MP3LAME_LIBRARY mp3lame)

add_library(cw_deps_base INTERFACE)
target_link_libraries(cw_deps_base INTERFACE
  nlohmann_json::nlohmann_json fmt::fmt spdlog::spdlog Threads::Threads
  ICU::uc ICU::i18n OpenSSL::Crypto)
target_compile_definitions(cw_deps_base INTERFACE SPDLOG_FMT_EXTERNAL)

# Adds a GoogleTest executable for one area and registers its tests with ctest.
#   cw_add_tests(NAME test_packs SOURCES ... LIBS cw_packs)
function(cw_add_tests)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT CLACKWAVE_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} cw_base cw_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    CW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CW_STAGE_DIR="${CLACKWAVE_STAGE_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# Registers an area library so the executable links it.
function(cw_register_library lib)
  set_property(GLOBAL APPEND PROPERTY CLACKWAVE_LIBS ${lib})
endfunction()
