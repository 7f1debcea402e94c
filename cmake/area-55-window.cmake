# The windowed application: the window module (GTK, WebKitGTK, dbusmenu),
# the shell around it, the icon and the bridge's command table.

# Only the windowed mode maps the window stack: it is a private module that
# the executable opens with dlopen from lib/clackwave/ beside itself.
add_library(clackwave_window MODULE
  src/platform/linux/window_host/gtk_host.cpp
  src/platform/linux/window_host/tray_sni.cpp
)
target_include_directories(clackwave_window PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(clackwave_window PRIVATE PkgConfig::GTK)
set_target_properties(clackwave_window PROPERTIES
  OUTPUT_NAME clackwave-window
  PREFIX lib
  LIBRARY_OUTPUT_DIRECTORY ${CLACKWAVE_STAGE_DIR}/lib/clackwave
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# The module loader in platform/ needs dlopen.
target_link_libraries(cw_platform PUBLIC ${CMAKE_DL_LIBS})

# The icon, drawn at build time into an ICO and compiled into the program;
# the same sizes as PNG files in generated/icons/ for the package's icon theme.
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

# The windowed half of the shell.
cw_layer_sources(CW_WINDOWED_SHELL_SOURCES libs/shell/*.cpp)
target_sources(cw_shell PRIVATE ${CW_WINDOWED_SHELL_SOURCES} ${CLACKWAVE_ICON_SOURCE})
# The saved themes, the colours list and the starter images the page shows.
target_link_libraries(cw_shell PUBLIC cw_themes)

# bridge: the commands the page may call, above the subsystems.
cw_layer_sources(CW_BRIDGE_SOURCES bridge/*.cpp)
add_library(cw_bridge STATIC ${CW_BRIDGE_SOURCES})
target_link_libraries(cw_bridge PUBLIC cw_shell)
target_link_libraries(clackwave PRIVATE cw_bridge)
add_dependencies(clackwave clackwave_window)

# The page's side of the bridge, written from the command table by
# tools/bridgegen: `--target bridge_contract` writes the checked-in
# ui/src/bridge/contract.gen.ts, and bridge_contract_drift fails while that
# copy is not what the table gives.
add_executable(bridgegen tools/bridgegen/bridgegen.cpp)
target_link_libraries(bridgegen PRIVATE cw_bridge)
set_target_properties(bridgegen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
if(NOT CLACKWAVE_TESTS)
  set_target_properties(bridgegen PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
set(CLACKWAVE_CONTRACT ${CMAKE_SOURCE_DIR}/ui/src/bridge/contract.gen.ts)
add_custom_target(bridge_contract
  COMMAND bridgegen ${CLACKWAVE_CONTRACT}
  DEPENDS bridgegen
  COMMENT "Writing ui/src/bridge/contract.gen.ts from the command table"
  VERBATIM)
if(CLACKWAVE_TESTS)
  add_test(NAME bridge_contract_drift COMMAND bridgegen --check ${CLACKWAVE_CONTRACT})
endif()

cw_add_tests(NAME test_window SOURCES
  tests/window/bridge_decode_test.cpp
  tests/window/bridge_commands_test.cpp
  tests/window/resources_test.cpp
  tests/window/auto_start_exec_test.cpp
  tests/window/window_test.cpp
  tests/window/state_pump_test.cpp
  tests/window/tray_test.cpp
  tests/window/file_tokens_test.cpp
  tests/window/theme_drop_test.cpp
  tests/window/library_commands_test.cpp
  tests/window/file_dialogs_test.cpp
  tests/window/covers_test.cpp
  LIBS cw_bridge cw_images_direct
)
# The hooks' source compiled as a release build has it.
cw_add_tests(NAME test_release_hooks SOURCES
  tests/window/release_hooks_test.cpp
  LIBS cw_platform
)

# A tray host for the tests and the benchmarks.
if(CLACKWAVE_TESTS OR CLACKWAVE_BENCH)
  add_executable(sni_watcher tests/e2e/sni_watcher.cpp)
  target_link_libraries(sni_watcher PRIVATE PkgConfig::CW_GIO)
endif()
cw_add_bench(NAME bare_webview SOURCES bench/bare_webview.cpp LIBS PkgConfig::GTK)
if(CLACKWAVE_BENCH)
  # Set up like the program with the window module's own setup header.
  target_include_directories(bare_webview PRIVATE ${CMAKE_SOURCE_DIR}/src)
endif()
cw_add_bench(NAME page_snapshot SOURCES bench/page_snapshot.cpp LIBS cw_shell)
cw_add_bench(NAME pack_covers SOURCES bench/pack_covers.cpp LIBS cw_shell cw_images_direct)
cw_add_bench(NAME key_storm SOURCES bench/key_storm.cpp LIBS PkgConfig::X11)
if(CLACKWAVE_BENCH)
  pkg_check_modules(CW_XDAMAGE REQUIRED IMPORTED_TARGET x11 xdamage xfixes)
endif()
cw_add_bench(NAME x_frames SOURCES bench/x_frames.cpp LIBS PkgConfig::CW_XDAMAGE)

# End-to-end: the staged program under WebKitWebDriver, with a test tray host.
cw_add_e2e(window 900 SERIAL)

# End-to-end: files.choose answered by the test build's dialog answers.
cw_add_e2e(dialogs 600)

# End-to-end: sound-pack ZIPs and own mood sounds imported through the pages.
cw_add_e2e(import 600)

# End-to-end: long outside names in rows and dialogs, and focus kept clear of the dock.
cw_add_e2e(layout 600)

# End-to-end: what the commands store (refused ids, unsaved settings retried)
# and the sound switch shared by the page and the tray.
cw_add_e2e(settings 600)

# End-to-end: every control's accessible name, as WebKit computes it, on every page.
cw_add_e2e(names 600)
