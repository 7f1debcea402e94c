# Sound engine: decoding, resampling, the mixer and its output, devices, the
# engine thread with its channels, the interface handle, the microphone watcher.
add_library(cw_audio STATIC
  src/libs/audio/resampler.cpp
  src/libs/audio/engine/decoder.cpp
  src/libs/audio/engine/mixer.cpp
  src/libs/audio/engine/pack_loader.cpp
  src/libs/audio/engine/engine.cpp
  src/libs/audio/device_manager.cpp
  src/libs/audio/engine/mic_activity.cpp
  src/libs/audio/audio_context.cpp
  src/libs/audio/engine/pack_cache.cpp
  src/libs/audio/engine/engine_start.cpp
  src/platform/linux/pulse_mic_activity.cpp
  src/platform/pull_audio_host.cpp
  src/platform/linux/sdl_audio_output.cpp
)
target_link_libraries(cw_audio PUBLIC cw_base cw_packs cw_input PRIVATE PkgConfig::FFMPEG PkgConfig::SDL2 PkgConfig::PULSE)
# The resampler's inner loop is written for the vectoriser.
set_source_files_properties(src/libs/audio/resampler.cpp PROPERTIES COMPILE_OPTIONS "-O3")
cw_register_library(cw_audio)

cw_add_tests(NAME test_audio LIBS cw_audio PkgConfig::FFMPEG SOURCES
  tests/audio/wav_fixture.cpp
  tests/audio/decoder_test.cpp
  tests/audio/resampler_test.cpp
  tests/audio/mixer_test.cpp
  tests/audio/command_ring_test.cpp
  tests/audio/device_manager_test.cpp
  tests/audio/engine_test.cpp
  tests/audio/mic_activity_test.cpp
  tests/audio/audio_context_test.cpp
  tests/audio/pack_cache_test.cpp
  tests/audio/format_conversion_test.cpp
  tests/audio/pulse_test.cpp
)
# SDL picks its audio driver once per process: the tests on its disk driver
# run in a test program of their own.
cw_add_tests(NAME test_audio_disk LIBS cw_audio SOURCES tests/audio/sdl_output_test.cpp)

# Benchmarks (print figures; not run by ctest).
add_executable(audio_pack_load bench/audio_pack_load.cpp)
target_link_libraries(audio_pack_load PRIVATE cw_audio cw_base)
target_compile_definitions(audio_pack_load PRIVATE CW_STAGE_DIR="${CLACKWAVE_STAGE_DIR}")
if(TARGET builtin_packs)
  add_dependencies(audio_pack_load builtin_packs)
endif()
if(TARGET PkgConfig::SOXR)
  add_executable(audio_resampler bench/audio_resampler.cpp)
  target_link_libraries(audio_resampler PRIVATE cw_audio cw_base PkgConfig::SOXR)
endif()
