# Sound engine: decoding, resampling, the mixer and its output, devices, the
# engine thread with its channels, the interface handle, the microphone watcher.
cw_add_tests(NAME test_audio LIBS cw_audio PkgConfig::FFMPEG SOURCES
  tests/audio/wav_fixture.cpp
  tests/audio/decoder_test.cpp
  tests/audio/wav_reader_test.cpp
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
  tests/audio/soundpack_reload_test.cpp
)
# SDL picks its audio driver once per process: the tests on its disk driver
# run in a test program of their own.
cw_add_tests(NAME test_audio_disk LIBS cw_audio SOURCES tests/audio/sdl_output_test.cpp)

cw_add_bench(NAME audio_pack_load SOURCES bench/audio_pack_load.cpp LIBS cw_audio DEPENDS builtin_packs)
if(TARGET PkgConfig::SOXR)
  cw_add_bench(NAME audio_resampler SOURCES bench/audio_resampler.cpp LIBS cw_audio PkgConfig::SOXR)
endif()
