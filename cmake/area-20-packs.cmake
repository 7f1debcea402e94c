# Sound packs: config formats, validation, first-version conversion, the
# metadata cache, ZIP install and replace, the previous generation's import.
cw_add_tests(NAME test_packs LIBS cw_state SOURCES
  tests/packs/identifiers_test.cpp
  tests/packs/sound_pack_test.cpp
  tests/packs/zip_install_test.cpp
  tests/packs/validator_test.cpp
  tests/packs/config_converter_test.cpp
  tests/packs/soundpack_cache_test.cpp
  tests/packs/library_test.cpp
  tests/packs/pack_files_test.cpp
)

cw_add_bench(NAME pack_cache SOURCES bench/pack_cache.cpp LIBS cw_state DEPENDS builtin_packs)
