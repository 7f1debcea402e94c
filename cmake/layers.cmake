# Every library of the program: one per layer of src/ (one per subsystem
# inside libs/), each the files of its folder and linked only to the layers
# below it, and one per private module, in a folder of its own.
# scripts/check-layers.py holds the includes to the same order and each
# header's namespace to its folder.
#
#   utils -> platform -> media -> state -> libs/{input,audio,mood,online,themes,shell} -> bridge -> main.cpp

# The .cpp files directly in the given folders of src/.
function(cw_folder_sources out)
  set(files)
  foreach(folder ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Private modules: heavy library stacks a mode loads on demand, beside the
# executable in lib/clackwave/ (the stage and an installed copy alike). A
# module links only its own stack; the helpers it shares with the program
# (the log, the file facility) it takes from the executable that opens it.
#   cw_add_module(NAME clackwave_ffmpeg FILE clackwave-ffmpeg FOLDER media/ffmpeg LIBS PkgConfig::FFMPEG)
# EXACT links the module to LIBS as given (no fmt, no --as-needed).
set(CLACKWAVE_MODULE_DIR ${CLACKWAVE_STAGE_DIR}/lib/clackwave)
add_custom_target(clackwave_modules)
function(cw_add_module)
  cmake_parse_arguments(M "EXACT" "NAME;FILE;FOLDER" "LIBS" ${ARGN})
  cw_folder_sources(sources ${M_FOLDER})
  add_library(${M_NAME} MODULE ${sources})
  target_include_directories(${M_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  if(M_EXACT)
    target_link_libraries(${M_NAME} PRIVATE ${M_LIBS})
  else()
    target_link_libraries(${M_NAME} PRIVATE ${M_LIBS} fmt::fmt)
    target_link_options(${M_NAME} PRIVATE "LINKER:--as-needed")
  endif()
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

# utils: pure helpers (text, JSON, time, results, the in-memory log), with
# the Unicode tables generated from ICU at build time (cmake/assets.cmake).
cw_folder_sources(CW_UTILS_SOURCES utils utils/json)
add_library(cw_utils STATIC ${CW_UTILS_SOURCES} ${CW_UNICODE_TABLES})
target_include_directories(cw_utils PUBLIC ${CMAKE_SOURCE_DIR}/src)
# ICU's headers for the inline UTF-8 macros; nothing of it is linked.
target_include_directories(cw_utils PUBLIC ${ICU_INCLUDE_DIRS})
target_link_libraries(cw_utils PUBLIC nlohmann_json::nlohmann_json fmt::fmt Threads::Threads)
# Every program exports the shared helpers its modules call back into.
target_link_options(cw_utils INTERFACE "LINKER:--dynamic-list=${CMAKE_SOURCE_DIR}/cmake/host_exports.list")

# platform: every OS facility behind a header; linux/ holds the
# implementations, the module loader among them (dlopen).
cw_folder_sources(CW_PLATFORM_SOURCES platform platform/linux)
add_library(cw_platform STATIC ${CW_PLATFORM_SOURCES})
target_link_libraries(cw_platform PUBLIC cw_utils ${CMAKE_DL_LIBS} PRIVATE PkgConfig::X11)
# Sound output and the microphone watcher (SDL2, libpulse): the input worker
# never opens it.
cw_add_module(NAME clackwave_audio FILE clackwave-audio FOLDER platform/linux/audio_module
  LIBS PkgConfig::SDL2 PkgConfig::PULSE)
# Opening addresses and folders (GIO).
pkg_check_modules(CW_GIO REQUIRED IMPORTED_TARGET gio-2.0)
cw_add_module(NAME clackwave_desktop FILE clackwave-desktop FOLDER platform/linux/desktop_module
  LIBS PkgConfig::CW_GIO)
# Pictures decoded and encoded by GdkPixbuf (libpng under its PNG loader
# reads a PNG whole to check it), opened on first use, so no mode maps that
# stack until it handles an image.
pkg_check_modules(CW_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(CW_PNG REQUIRED IMPORTED_TARGET libpng)
cw_add_module(NAME clackwave_images FILE clackwave-images FOLDER platform/linux/image_module EXACT
  LIBS PkgConfig::CW_PIXBUF PkgConfig::CW_PNG)
# The same codec linked in, for tests, fuzzers and benchmarks.
add_library(cw_images_direct OBJECT ${CMAKE_SOURCE_DIR}/src/platform/linux/image_module/pixbuf_codec.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/direct_codec.cpp)
target_include_directories(cw_images_direct PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(cw_images_direct PUBLIC PkgConfig::CW_PIXBUF PkgConfig::CW_PNG)
# The window (GTK, WebKitGTK, dbusmenu): only the windowed mode maps it.
cw_add_module(NAME clackwave_window FILE clackwave-window FOLDER platform/linux/window_host EXACT LIBS PkgConfig::GTK)

# media: decoding, WAV, resampling; compressed formats through FFmpeg in a
# module of its own.
cw_folder_sources(CW_MEDIA_SOURCES media)
add_library(cw_media STATIC ${CW_MEDIA_SOURCES})
target_link_libraries(cw_media PUBLIC cw_platform)
# The resampler's inner loop is written for the vectoriser.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/media/resampler.cpp PROPERTIES COMPILE_OPTIONS "-O3")
cw_add_module(NAME clackwave_ffmpeg FILE clackwave-ffmpeg FOLDER media/ffmpeg LIBS PkgConfig::FFMPEG)

# state: the stores and the records on disk (settings, looks, packs, moods,
# manifest, trace); ZIP reading and writing through libarchive in a module.
cw_folder_sources(CW_STATE_SOURCES state state/soundpack_library)
add_library(cw_state STATIC ${CW_STATE_SOURCES})
target_link_libraries(cw_state PUBLIC cw_media)
cw_add_module(NAME clackwave_archive FILE clackwave-archive FOLDER state/soundpack_library/archive
  LIBS PkgConfig::LIBARCHIVE)

# libs: the subsystems. Input capture and the sound engine stand side by
# side, the mood player uses the engine, the theme export downloads through
# the online services, and the shell wires them all together.
cw_folder_sources(CW_INPUT_SOURCES libs/input)
add_library(cw_input STATIC ${CW_INPUT_SOURCES})
target_link_libraries(cw_input PUBLIC cw_state)

cw_folder_sources(CW_AUDIO_SOURCES libs/audio libs/audio/engine)
add_library(cw_audio STATIC ${CW_AUDIO_SOURCES})
target_link_libraries(cw_audio PUBLIC cw_state)

cw_folder_sources(CW_MOOD_SOURCES libs/mood)
add_library(cw_mood STATIC ${CW_MOOD_SOURCES})
target_link_libraries(cw_mood PUBLIC cw_audio)

# The updater, the pack and theme library, the launch ping. The HTTP
# transport (libcurl) is a module opened by the first request, so console
# mode and the input worker never map libcurl.
set(CLACKWAVE_RELEASES_API_BASE "https://api.github.com" CACHE STRING "Base address of the release host's REST interface")
set(CLACKWAVE_RELEASES_SITE_BASE "https://github.com" CACHE STRING "Base address of the release host's web site")
set(CLACKWAVE_WEB_SERVICE_BASE "" CACHE STRING "Base address of the product's web service (library, launch ping); empty: none")
set(CLACKWAVE_PACK_EDITOR_BASE "" CACHE STRING "Address of the online sound-pack editor; empty: none, and the links to it are disabled")
# The page links to it and the browser opens it, so only a plain https address will do.
if(NOT CLACKWAVE_PACK_EDITOR_BASE STREQUAL "" AND NOT CLACKWAVE_PACK_EDITOR_BASE MATCHES "^https://[A-Za-z0-9.-]+(/[^\"?# ]*)?$")
  message(FATAL_ERROR "CLACKWAVE_PACK_EDITOR_BASE must be an https address without a port, user, query or fragment: ${CLACKWAVE_PACK_EDITOR_BASE}")
endif()
cw_folder_sources(CW_ONLINE_SOURCES libs/online)
add_library(cw_online STATIC ${CW_ONLINE_SOURCES})
target_link_libraries(cw_online PUBLIC cw_state)
target_compile_definitions(cw_online PRIVATE
  CLACKWAVE_RELEASES_API_BASE="${CLACKWAVE_RELEASES_API_BASE}"
  CLACKWAVE_RELEASES_SITE_BASE="${CLACKWAVE_RELEASES_SITE_BASE}"
  CLACKWAVE_WEB_SERVICE_BASE="${CLACKWAVE_WEB_SERVICE_BASE}"
  CLACKWAVE_PACK_EDITOR_BASE="${CLACKWAVE_PACK_EDITOR_BASE}")
cw_add_module(NAME clackwave_http FILE clackwave-http FOLDER libs/online/http_module LIBS CURL::libcurl)

# Theme files, images, the custom image store, starter themes (zipped at
# build time, cmake/assets.cmake) and the theme operations. ZIP reading and
# writing go through the archive module, image downloads through the HTTP
# module, so linking the themes maps neither.
cw_folder_sources(CW_THEMES_SOURCES libs/themes)
add_library(cw_themes STATIC ${CW_THEMES_SOURCES} ${CW_STARTER_SOURCE})
target_link_libraries(cw_themes PUBLIC cw_state cw_online)
add_dependencies(cw_themes clackwave_archive)

# The shell: command line, start-up, console mode, links, single instance
# and the windowed application around the window module, with the icon
# drawn at build time.
cw_folder_sources(CW_SHELL_SOURCES libs/shell)
add_library(cw_shell STATIC ${CW_SHELL_SOURCES} ${CLACKWAVE_ICON_SOURCE})
target_link_libraries(cw_shell PUBLIC cw_input cw_audio cw_mood cw_themes cw_online)

# bridge: the commands the page may call.
cw_folder_sources(CW_BRIDGE_SOURCES bridge)
add_library(cw_bridge STATIC ${CW_BRIDGE_SOURCES})
target_link_libraries(cw_bridge PUBLIC cw_shell)

add_executable(clackwave src/main.cpp)
target_link_libraries(clackwave PRIVATE cw_shell cw_bridge)
add_dependencies(clackwave clackwave_modules)
set_property(TARGET clackwave APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/host_exports.list)
set_target_properties(clackwave PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CLACKWAVE_STAGE_DIR})
# What the program finds beside itself: the built-in packs and mood sounds.
add_dependencies(clackwave builtin_packs builtin_moods)
