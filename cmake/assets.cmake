# What tools/ makes at build time: sources the layers compile in (the
# Unicode tables, the icon, the starter themes) and what the program finds
# beside itself (the built-in sound packs and mood sounds, the page bundle).

# The Unicode tables, from ICU, so no process maps ICU at run time.
add_executable(unicodegen tools/unicodegen/unicodegen.cpp)
target_link_libraries(unicodegen PRIVATE ICU::uc)
set_target_properties(unicodegen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(CW_UNICODE_TABLES ${CMAKE_BINARY_DIR}/generated/unicode_tables.cpp)
add_custom_command(OUTPUT ${CW_UNICODE_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND unicodegen ${CW_UNICODE_TABLES}
  DEPENDS unicodegen
  COMMENT "Writing the Unicode tables")

# The icon, drawn into an ICO and compiled into the program; the same sizes
# as PNG files in generated/icons/ for the package's icon theme.
find_package(ZLIB REQUIRED)
add_executable(icongen tools/icongen/icongen.cpp)
target_link_libraries(icongen PRIVATE ZLIB::ZLIB)
set(CLACKWAVE_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/icon_data.cpp)
set(CLACKWAVE_ICON_PNGS)
foreach(size 16 32 48 64 128 256)
  list(APPEND CLACKWAVE_ICON_PNGS ${CMAKE_BINARY_DIR}/generated/icons/${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${CLACKWAVE_ICON_SOURCE} ${CMAKE_BINARY_DIR}/generated/icon.ico ${CLACKWAVE_ICON_PNGS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/icons
  COMMAND icongen ${CMAKE_BINARY_DIR}/generated/icon.ico ${CLACKWAVE_ICON_SOURCE} ${CMAKE_BINARY_DIR}/generated/icons
  DEPENDS icongen
  COMMENT "Drawing icon.ico and the icon theme's PNG files")

# The four starter themes: their manifests are JSON in assets/starter-themes/,
# zipped into theme files the program carries as bytes.
add_executable(themezip tools/themezip/main.cpp)
target_link_libraries(themezip PRIVATE PkgConfig::LIBARCHIVE)
set_target_properties(themezip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(CW_STARTER_THEMES retro-beige midnight-blue rgb-night rainy-cafe)
set(CW_STARTER_ARGS)
set(CW_STARTER_MANIFESTS)
foreach(id ${CW_STARTER_THEMES})
  list(APPEND CW_STARTER_ARGS ${id}=${CMAKE_SOURCE_DIR}/assets/starter-themes/${id}.json)
  list(APPEND CW_STARTER_MANIFESTS ${CMAKE_SOURCE_DIR}/assets/starter-themes/${id}.json)
endforeach()
set(CW_STARTER_SOURCE ${CMAKE_BINARY_DIR}/generated/starter_theme_files.cpp)
add_custom_command(
  OUTPUT ${CW_STARTER_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND themezip ${CW_STARTER_SOURCE} ${CW_STARTER_ARGS}
  DEPENDS themezip ${CW_STARTER_MANIFESTS}
  COMMENT "Zipping the starter themes"
  VERBATIM)

# The built-in sound packs, synthesized into the staged soundpacks folder.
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

# The ten built-in mood sounds (the synthesis is a library of its own, which
# the pack generator's tests measure too).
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

# The page bundle: Vite builds ui/ into the stage's ui/ folder, from which the
# window serves it. npm ci (scripts/install-deps.sh) has filled ui/node_modules;
# nothing is fetched here.
find_program(CLACKWAVE_NPX npx REQUIRED)
set(CLACKWAVE_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(CLACKWAVE_UI_STAGE ${CLACKWAVE_STAGE_DIR}/ui)
file(GLOB_RECURSE CLACKWAVE_UI_SOURCES CONFIGURE_DEPENDS ${CLACKWAVE_UI_DIR}/src/*)
list(FILTER CLACKWAVE_UI_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$|/test-")
list(APPEND CLACKWAVE_UI_SOURCES
  ${CLACKWAVE_UI_DIR}/index.html ${CLACKWAVE_UI_DIR}/vite.config.ts
  ${CLACKWAVE_UI_DIR}/package-lock.json ${CLACKWAVE_UI_DIR}/tsconfig.json)
add_custom_command(
  OUTPUT ${CLACKWAVE_UI_STAGE}/index.html
  COMMAND ${CMAKE_COMMAND} -E env CLACKWAVE_UI_OUT_DIR=${CLACKWAVE_UI_STAGE}
          ${CLACKWAVE_NPX} --no-install vite build --logLevel warn
  WORKING_DIRECTORY ${CLACKWAVE_UI_DIR}
  DEPENDS ${CLACKWAVE_UI_SOURCES}
  COMMENT "Building the interface bundle into ${CLACKWAVE_UI_STAGE}"
  VERBATIM)
add_custom_target(ui_bundle ALL DEPENDS ${CLACKWAVE_UI_STAGE}/index.html)
