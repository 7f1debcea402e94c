# Themes: the look model and the checks every theme value passes (pure, in the
# shared base), the saved-themes store and the colours list, and the themes
# subsystem itself (theme files, images, the custom image store, starter
# themes, the theme operations). Images are decoded with GdkPixbuf, which only
# the windowed mode maps, so cw_themes is a library of its own that the
# console mode and the input worker never link.
target_sources(cw_base PRIVATE
  src/utils/file_names.cpp
  src/utils/theme_share.cpp
  src/utils/theme_look.cpp
  src/utils/theme_manifest.cpp
)

cw_add_tests(NAME test_theme_values SOURCES
  tests/themes/theme_share_test.cpp
  tests/themes/theme_look_test.cpp
)

# The saved-themes store and the colours list (new ids come from the packs'
# identifier helpers).
add_library(cw_theme_store STATIC
  src/state/saved_themes.cpp
  src/state/themes_config.cpp
)
target_link_libraries(cw_theme_store PUBLIC cw_base cw_packs)

cw_add_tests(NAME test_theme_store LIBS cw_theme_store SOURCES
  tests/themes/saved_themes_test.cpp
  tests/themes/themes_config_test.cpp
)

# The themes subsystem: GdkPixbuf (PNG and JPEG built in, Debian's WebP
# loader) for images, libarchive for theme files, libcurl for images a theme
# names by address.
pkg_check_modules(CW_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
add_library(cw_themes STATIC
  src/libs/themes/image_codec.cpp
  src/libs/themes/custom_images.cpp
  src/libs/themes/theme_file.cpp
)
target_link_libraries(cw_themes PUBLIC cw_theme_store
  PRIVATE PkgConfig::CW_PIXBUF PkgConfig::LIBARCHIVE CURL::libcurl OpenSSL::Crypto)

cw_add_tests(NAME test_themes LIBS cw_themes PkgConfig::CW_PIXBUF PkgConfig::LIBARCHIVE SOURCES
  tests/themes/theme_fixtures.cpp
  tests/themes/image_codec_test.cpp
  tests/themes/custom_images_test.cpp
  tests/themes/theme_file_test.cpp
)
