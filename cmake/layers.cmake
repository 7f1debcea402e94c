# One library per layer of src/ (one per subsystem inside libs/), each linked
# only to the layers below it; scripts/check-layers.py holds the includes to
# the same order. A layer's sources are the files of its folder.
function(cw_layer_sources out)
  set(files)
  foreach(pattern ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${pattern})
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# utils: pure helpers (text, JSON, time, results, the in-memory log).
cw_layer_sources(CW_UTILS_SOURCES utils/*.cpp utils/json/*.cpp)
add_library(cw_utils STATIC ${CW_UTILS_SOURCES})
target_include_directories(cw_utils PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(cw_utils PUBLIC nlohmann_json::nlohmann_json fmt::fmt Threads::Threads ICU::uc ICU::i18n)

# platform: every OS facility behind a header; linux/ holds the implementations.
pkg_check_modules(CW_GIO REQUIRED IMPORTED_TARGET gio-2.0)
cw_layer_sources(CW_PLATFORM_SOURCES platform/*.cpp platform/linux/*.cpp)
add_library(cw_platform STATIC ${CW_PLATFORM_SOURCES})
target_link_libraries(cw_platform PUBLIC cw_utils
  PRIVATE PkgConfig::X11 PkgConfig::SDL2 PkgConfig::PULSE PkgConfig::CW_GIO)

# media: decoding, WAV, resampling.
cw_layer_sources(CW_MEDIA_SOURCES media/*.cpp)
add_library(cw_media STATIC ${CW_MEDIA_SOURCES})
target_link_libraries(cw_media PUBLIC cw_platform PRIVATE PkgConfig::FFMPEG)
# The resampler's inner loop is written for the vectoriser.
set_source_files_properties(src/media/resampler.cpp PROPERTIES COMPILE_OPTIONS "-O3")

# state: the stores and records on disk (settings, packs, moods, manifest, trace).
cw_layer_sources(CW_STATE_SOURCES state/*.cpp state/soundpack_library/*.cpp)
add_library(cw_state STATIC ${CW_STATE_SOURCES})
target_link_libraries(cw_state PUBLIC cw_media PRIVATE PkgConfig::LIBARCHIVE OpenSSL::Crypto)

# libs: the subsystems. Input capture and the sound engine stand side by side,
# the mood player uses the engine, and the shell wires them all together.
cw_layer_sources(CW_INPUT_SOURCES libs/input_*.cpp libs/rawinput_*.cpp libs/focused_input_*.cpp)
add_library(cw_input STATIC ${CW_INPUT_SOURCES})
target_link_libraries(cw_input PUBLIC cw_state)

cw_layer_sources(CW_AUDIO_SOURCES libs/audio/*.cpp libs/audio/engine/*.cpp)
add_library(cw_audio STATIC ${CW_AUDIO_SOURCES})
target_link_libraries(cw_audio PUBLIC cw_state)

cw_layer_sources(CW_MOOD_SOURCES libs/mood/*.cpp)
add_library(cw_mood STATIC ${CW_MOOD_SOURCES})
target_link_libraries(cw_mood PUBLIC cw_audio)

cw_layer_sources(CW_SHELL_SOURCES libs/*.cpp)
list(REMOVE_ITEM CW_SHELL_SOURCES ${CW_INPUT_SOURCES})
add_library(cw_shell STATIC ${CW_SHELL_SOURCES})
target_link_libraries(cw_shell PUBLIC cw_input cw_audio cw_mood)

add_executable(clackwave src/main.cpp)
target_link_libraries(clackwave PRIVATE cw_shell)
set_target_properties(clackwave PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CLACKWAVE_STAGE_DIR})
