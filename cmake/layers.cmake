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
# Its Unicode tables are generated from ICU at build time, so no process maps
# ICU at run time.
add_executable(unicodegen tools/unicodegen/unicodegen.cpp)
target_link_libraries(unicodegen PRIVATE ICU::uc)
set_target_properties(unicodegen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(CW_UNICODE_TABLES ${CMAKE_BINARY_DIR}/generated/unicode_tables.cpp)
add_custom_command(OUTPUT ${CW_UNICODE_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND unicodegen ${CW_UNICODE_TABLES}
  DEPENDS unicodegen
  COMMENT "Writing the Unicode tables")
cw_layer_sources(CW_UTILS_SOURCES utils/*.cpp utils/json/*.cpp)
add_library(cw_utils STATIC ${CW_UTILS_SOURCES} ${CW_UNICODE_TABLES})
target_include_directories(cw_utils PUBLIC ${CMAKE_SOURCE_DIR}/src)
# ICU's headers for the inline UTF-8 macros; nothing of it is linked.
target_include_directories(cw_utils PUBLIC ${ICU_INCLUDE_DIRS})
target_link_libraries(cw_utils PUBLIC nlohmann_json::nlohmann_json fmt::fmt Threads::Threads)
# Every program exports the shared helpers its modules call back into.
target_link_options(cw_utils INTERFACE "LINKER:--dynamic-list=${CMAKE_SOURCE_DIR}/cmake/host_exports.list")

# Private modules: heavy library stacks a mode loads on demand, beside the
# executable in lib/clackwave/ (the stage and an installed copy alike). A
# module links only its own stack; the helpers it shares with the program
# (the log, the file facility) it takes from the executable that opens it.
#   cw_add_module(NAME clackwave_ffmpeg FILE clackwave-ffmpeg SOURCES ... LIBS PkgConfig::FFMPEG)
set(CLACKWAVE_MODULE_DIR ${CLACKWAVE_STAGE_DIR}/lib/clackwave)
add_custom_target(clackwave_modules)
function(cw_add_module)
  cmake_parse_arguments(M "" "NAME;FILE" "SOURCES;LIBS" ${ARGN})
  add_library(${M_NAME} MODULE ${M_SOURCES})
  target_include_directories(${M_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${M_NAME} PRIVATE ${M_LIBS} fmt::fmt)
  target_link_options(${M_NAME} PRIVATE "LINKER:--as-needed")
  set_target_properties(${M_NAME} PROPERTIES
    OUTPUT_NAME ${M_FILE}
    PREFIX lib
    LIBRARY_OUTPUT_DIRECTORY ${CLACKWAVE_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  add_dependencies(clackwave_modules ${M_NAME})
endfunction()
# Programs in bin/ (tests, benchmarks) find the modules as the staged one does.
file(MAKE_DIRECTORY ${CLACKWAVE_STAGE_DIR}/lib ${CMAKE_BINARY_DIR}/bin)
file(CREATE_LINK ${CLACKWAVE_STAGE_DIR}/lib ${CMAKE_BINARY_DIR}/bin/lib SYMBOLIC)

# platform: every OS facility behind a header; linux/ holds the implementations.
pkg_check_modules(CW_GIO REQUIRED IMPORTED_TARGET gio-2.0)
cw_layer_sources(CW_PLATFORM_SOURCES platform/*.cpp platform/linux/*.cpp)
# Sound output and the microphone watcher: SDL2 and libpulse, in a module
# that the input worker never opens.
set(CW_DESKTOP_MODULE_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/linux/desktop.cpp)
set(CW_AUDIO_MODULE_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/linux/sdl_audio_output.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/linux/pulse_mic_activity.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/linux/audio_module_entry.cpp)
list(REMOVE_ITEM CW_PLATFORM_SOURCES ${CW_AUDIO_MODULE_SOURCES} ${CW_DESKTOP_MODULE_SOURCES})
add_library(cw_platform STATIC ${CW_PLATFORM_SOURCES})
target_link_libraries(cw_platform PUBLIC cw_utils ${CMAKE_DL_LIBS}
  PRIVATE PkgConfig::X11)

cw_add_module(NAME clackwave_audio FILE clackwave-audio SOURCES ${CW_AUDIO_MODULE_SOURCES}
  LIBS PkgConfig::SDL2 PkgConfig::PULSE)
# Opening addresses and folders: GIO.
cw_add_module(NAME clackwave_desktop FILE clackwave-desktop SOURCES ${CW_DESKTOP_MODULE_SOURCES} LIBS PkgConfig::CW_GIO)

# media: decoding, WAV, resampling.
cw_layer_sources(CW_MEDIA_SOURCES media/*.cpp)
add_library(cw_media STATIC ${CW_MEDIA_SOURCES})
target_link_libraries(cw_media PUBLIC cw_platform)
# Compressed formats: FFmpeg, in a module of its own.
cw_add_module(NAME clackwave_ffmpeg FILE clackwave-ffmpeg SOURCES src/media/ffmpeg/ffmpeg_decoder.cpp LIBS PkgConfig::FFMPEG)
# The resampler's inner loop is written for the vectoriser.
set_source_files_properties(src/media/resampler.cpp PROPERTIES COMPILE_OPTIONS "-O3")

# state: the stores and records on disk (settings, packs, moods, manifest, trace).
cw_layer_sources(CW_STATE_SOURCES state/*.cpp state/soundpack_library/*.cpp)
add_library(cw_state STATIC ${CW_STATE_SOURCES})
target_link_libraries(cw_state PUBLIC cw_media)
# ZIP reading: libarchive, in a module of its own.
cw_add_module(NAME clackwave_archive FILE clackwave-archive
  SOURCES src/state/soundpack_library/archive/zip_archive.cpp LIBS PkgConfig::LIBARCHIVE)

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
add_dependencies(clackwave clackwave_modules)
set_property(TARGET clackwave APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/host_exports.list)
set_target_properties(clackwave PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CLACKWAVE_STAGE_DIR})
