# Mood sounds: the built-in sound generator, the mood catalogue, state, import
# and player.

# The ten built-in mood sounds, synthesised at build time (the synthesis is a
# library of its own, which the pack generator's tests measure too).
add_library(cw_moodgen_core STATIC tools/moodgen/sounds.cpp)
target_include_directories(cw_moodgen_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/moodgen)
target_compile_options(cw_moodgen_core PRIVATE -O2)
add_executable(moodgen tools/moodgen/moodgen.cpp)
target_compile_options(moodgen PRIVATE -O2)
if(TARGET PkgConfig::LAME)
  target_link_libraries(moodgen PRIVATE cw_moodgen_core PkgConfig::LAME Threads::Threads)
else()
  target_link_libraries(moodgen PRIVATE cw_moodgen_core ${MP3LAME_LIBRARY} Threads::Threads)
endif()

set(CW_MOOD_SOUNDS rain forest ocean thunderstorm fire wind stream river cricket chatter)
set(CW_MOOD_SOUND_DIR ${CLACKWAVE_STAGE_DIR}/assets/sounds)
set(CW_MOOD_SOUND_FILES)
foreach(sound ${CW_MOOD_SOUNDS})
  list(APPEND CW_MOOD_SOUND_FILES ${CW_MOOD_SOUND_DIR}/${sound}.mp3)
endforeach()
add_custom_command(
  OUTPUT ${CW_MOOD_SOUND_FILES}
  COMMAND moodgen ${CW_MOOD_SOUND_DIR}
  DEPENDS moodgen
  COMMENT "Synthesising the built-in mood sounds"
  VERBATIM)
add_custom_target(builtin_moods ALL DEPENDS ${CW_MOOD_SOUND_FILES})

cw_add_tests(NAME test_mood SOURCES
  tests/mood/ambiance_test.cpp
  tests/mood/import_test.cpp
  tests/mood/player_test.cpp
  tests/mood/builtin_sounds_test.cpp
  tests/mood/sound_server_test.cpp
  tests/mood/mood_mixer_test.cpp
  LIBS cw_mood OpenSSL::Crypto) # the import test checks file names against OpenSSL
if(TARGET test_mood)
  # The loudness check measures as the generator levels.
  target_include_directories(test_mood PRIVATE ${CMAKE_SOURCE_DIR}/tools/moodgen)
  # The loop and import tests read the generated sounds.
  add_dependencies(test_mood builtin_moods)
endif()

# Benchmark: memory and CPU with all ten built-in sounds playing.
cw_add_bench(NAME mood_player_bench SOURCES bench/mood_player.cpp LIBS cw_mood DEPENDS builtin_moods)
