# Sound packs: config formats, validation, first-version conversion, the
# metadata cache, ZIP install and replace, the previous generation's import.
add_library(cw_packs STATIC
  src/state/soundpack_library/identifiers.cpp
  src/state/soundpack_library/sound_pack.cpp
  src/state/soundpack_library/pack_files.cpp
  src/state/soundpack_library/zip_reader.cpp
  src/state/soundpack_library/zip_install.cpp
  src/state/soundpack_library/metadata.cpp
  src/state/soundpack_library/soundpack_cache.cpp
  src/state/soundpack_library/library.cpp
  src/state/soundpack_library/legacy_import.cpp
  src/state/soundpack_library/pins.cpp
  src/utils/soundpack_validator.cpp
  src/utils/config_converter.cpp
  src/utils/config_converter_audio.cpp
)
# The audio join decodes with the engine's decoder; cw_audio links cw_packs in
# turn (static libraries may depend on each other).
target_link_libraries(cw_packs PUBLIC cw_base PRIVATE cw_audio PkgConfig::LIBARCHIVE PkgConfig::FFMPEG)
cw_register_library(cw_packs)

cw_add_tests(NAME test_packs SOURCES
  tests/packs/identifiers_test.cpp
  tests/packs/sound_pack_test.cpp
  tests/packs/zip_install_test.cpp
  tests/packs/validator_test.cpp
  tests/packs/config_converter_test.cpp
  tests/packs/soundpack_cache_test.cpp
  tests/packs/library_test.cpp
  tests/packs/pack_files_test.cpp
  LIBS cw_packs
)

# Benchmark (prints figures; not run by ctest).
add_executable(pack_cache bench/pack_cache.cpp)
target_link_libraries(pack_cache PRIVATE cw_packs cw_base)
target_compile_definitions(pack_cache PRIVATE CW_STAGE_DIR="${CLACKWAVE_STAGE_DIR}")
if(TARGET builtin_packs)
  add_dependencies(pack_cache builtin_packs)
endif()
