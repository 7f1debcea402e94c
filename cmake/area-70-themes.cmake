# Themes. The look model and the checks every theme value passes live in
# utils/, the saved-themes store and the colours list in state/ (both picked
# up by their layers). The subsystem itself (theme files, images, the custom
# image store and its clean-up, starter themes, the theme operations) is
# cw_themes: it decodes images with GdkPixbuf, which only the windowed mode
# maps, so the console mode and the input worker never link it.
pkg_check_modules(CW_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
cw_layer_sources(CW_THEMES_SOURCES libs/themes/*.cpp)
add_library(cw_themes STATIC ${CW_THEMES_SOURCES})
target_link_libraries(cw_themes PUBLIC cw_state
  PRIVATE PkgConfig::CW_PIXBUF PkgConfig::LIBARCHIVE CURL::libcurl OpenSSL::Crypto)

cw_add_tests(NAME test_theme_values LIBS cw_utils SOURCES
  tests/themes/theme_share_test.cpp
  tests/themes/theme_look_test.cpp
)
cw_add_tests(NAME test_theme_store LIBS cw_state SOURCES
  tests/themes/saved_themes_test.cpp
  tests/themes/themes_config_test.cpp
)
cw_add_tests(NAME test_themes LIBS cw_themes PkgConfig::CW_PIXBUF PkgConfig::LIBARCHIVE SOURCES
  tests/themes/theme_fixtures.cpp
  tests/themes/image_codec_test.cpp
  tests/themes/custom_images_test.cpp
  tests/themes/theme_file_test.cpp
)
