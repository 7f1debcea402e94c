# The built-in sound packs: a generator synthesizes them at build time into
# the staged soundpacks folder, beside the executable.
add_library(cw_packgen_core STATIC
  tools/packgen/synth.cpp
  tools/packgen/layout.cpp
  tools/packgen/models.cpp
  tools/packgen/wav.cpp
  tools/packgen/pack_writer.cpp
  tools/packgen/icon.cpp
)
target_include_directories(cw_packgen_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/packgen ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(cw_packgen_core PUBLIC nlohmann_json::nlohmann_json fmt::fmt Threads::Threads)
# The generator runs on every build that changes it: keep it fast in any build type.
target_compile_options(cw_packgen_core PRIVATE -O2)

add_executable(packgen tools/packgen/main.cpp)
target_link_libraries(packgen PRIVATE cw_packgen_core)
target_compile_options(packgen PRIVATE -O2)
set_target_properties(packgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# Every file the generator writes is a declared output, so a deleted or
# damaged pack in the stage is made again by the next build.
set(CW_BUILTIN_KEYBOARD_PACKS eg-oreo eg-crystal-purple cherrymx-red-abs cherrymx-red-pbt
  cherrymx-blue-abs cherrymx-blue-pbt cherrymx-black-abs cherrymx-black-pbt cherrymx-brown-abs
  cherrymx-brown-pbt topre-purple-hybrid-pbt)
set(CW_BUILTIN_MOUSE_PACKS chat ping wooden vibrate)
set(CW_BUILTIN_PACK_FILES)
foreach(kind keyboard mouse)
  string(TOUPPER ${kind} KIND)
  foreach(id ${CW_BUILTIN_${KIND}_PACKS})
    foreach(file config.json sound.wav icon.png)
      list(APPEND CW_BUILTIN_PACK_FILES ${CLACKWAVE_STAGE_DIR}/soundpacks/${kind}/${id}/${file})
    endforeach()
  endforeach()
endforeach()
add_custom_command(
  OUTPUT ${CW_BUILTIN_PACK_FILES}
  COMMAND packgen ${CLACKWAVE_STAGE_DIR}/soundpacks
  DEPENDS packgen
  COMMENT "Synthesizing the built-in sound packs"
  VERBATIM)
add_custom_target(builtin_packs ALL DEPENDS ${CW_BUILTIN_PACK_FILES})

cw_add_tests(NAME test_packgen SOURCES
  tests/packgen/packgen_test.cpp
  tests/packgen/mood_events_test.cpp
  LIBS cw_packgen_core cw_moodgen_core)
if(TARGET test_packgen)
  add_dependencies(test_packgen builtin_packs packgen)
  target_compile_definitions(test_packgen PRIVATE CW_PACKGEN="$<TARGET_FILE:packgen>")
endif()
