# Themes. The look model and the checks every theme value passes live in
# utils/, the saved-themes store and the colours list in state/ (both picked
# up by their layers). The subsystem itself (theme files, images, the custom
# image store and its clean-up, starter themes, the theme operations) is
# cw_themes. Pictures are decoded and encoded by GdkPixbuf in a private module
# (lib/clackwave/libclackwave-images.so) that is opened on first use, so no
# mode maps that stack until it handles an image.
pkg_check_modules(CW_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
# libpng, under GdkPixbuf's PNG loader, reads a PNG whole to check it.
pkg_check_modules(CW_PNG REQUIRED IMPORTED_TARGET libpng)
# The module loader in platform/ needs dlopen.
target_link_libraries(cw_platform PUBLIC ${CMAKE_DL_LIBS})
add_library(clackwave_images MODULE src/platform/linux/image_module/pixbuf_codec.cpp)
target_include_directories(clackwave_images PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(clackwave_images PRIVATE PkgConfig::CW_PIXBUF PkgConfig::CW_PNG)
set_target_properties(clackwave_images PROPERTIES
  OUTPUT_NAME clackwave-images
  PREFIX lib
  LIBRARY_OUTPUT_DIRECTORY ${CLACKWAVE_STAGE_DIR}/lib/clackwave
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
add_dependencies(clackwave clackwave_images)
# The same codec linked in, for tests, fuzzers and benchmarks.
add_library(cw_images_direct OBJECT src/platform/linux/image_module/pixbuf_codec.cpp tests/themes/direct_codec.cpp)
target_include_directories(cw_images_direct PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(cw_images_direct PUBLIC PkgConfig::CW_PIXBUF PkgConfig::CW_PNG)
# The four starter themes: their manifests are JSON in assets/starter-themes/,
# zipped at build time into theme files the program carries as bytes.
add_executable(themezip tools/themezip/main.cpp)
target_link_libraries(themezip PRIVATE PkgConfig::LIBARCHIVE)
set_target_properties(themezip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(CW_STARTER_THEMES retro-beige midnight-blue rgb-night rainy-cafe)
set(CW_STARTER_ARGS)
set(CW_STARTER_MANIFESTS)
foreach(id ${CW_STARTER_THEMES})
  list(APPEND CW_STARTER_ARGS ${id}=${CMAKE_SOURCE_DIR}/assets/starter-themes/${id}.json)
  list(APPEND CW_STARTER_MANIFESTS ${CMAKE_SOURCE_DIR}/assets/starter-themes/${id}.json)
endforeach()
set(CW_STARTER_SOURCE ${CMAKE_BINARY_DIR}/generated/starter_theme_files.cpp)
add_custom_command(
  OUTPUT ${CW_STARTER_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND themezip ${CW_STARTER_SOURCE} ${CW_STARTER_ARGS}
  DEPENDS themezip ${CW_STARTER_MANIFESTS}
  COMMENT "Zipping the starter themes"
  VERBATIM)

cw_layer_sources(CW_THEMES_SOURCES libs/themes/*.cpp)
add_library(cw_themes STATIC ${CW_THEMES_SOURCES} ${CW_STARTER_SOURCE})
# ZIP reading and writing go through the archive module, image downloads
# through the online services' HTTP module (libcurl), so linking the themes
# maps neither.
target_link_libraries(cw_themes PUBLIC cw_state cw_online)
add_dependencies(cw_themes clackwave_archive)

cw_add_tests(NAME test_theme_values LIBS cw_utils SOURCES
  tests/themes/theme_share_test.cpp
  tests/themes/theme_look_test.cpp
)
cw_add_tests(NAME test_theme_store LIBS cw_state SOURCES
  tests/themes/saved_themes_test.cpp
  tests/themes/themes_config_test.cpp
)
cw_add_tests(NAME test_themes LIBS cw_themes cw_images_direct PkgConfig::LIBARCHIVE SOURCES
  tests/themes/theme_fixtures.cpp
  tests/themes/image_codec_test.cpp
  tests/themes/custom_images_test.cpp
  tests/themes/theme_file_test.cpp
  tests/themes/carried_images_test.cpp
  tests/themes/theme_operations_test.cpp
  tests/themes/customizer_test.cpp
)
if(TARGET test_themes)
  add_dependencies(test_themes clackwave_images)
endif()

cw_add_bench(NAME theme_import SOURCES bench/theme_import.cpp tests/themes/theme_fixtures.cpp
  LIBS cw_themes cw_images_direct PkgConfig::LIBARCHIVE)
if(TARGET theme_import)
  target_include_directories(theme_import PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()

# End-to-end: theme files put on in the real window (see tests/e2e/).
cw_add_e2e(themes 600)
# The Customize page on the real back end.
cw_add_e2e(customize 900)
