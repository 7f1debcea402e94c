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

target_sources(cw_base PRIVATE
  src/utils/change_signal.cpp
  src/utils/image_resize.cpp
  src/utils/ico.cpp
  src/platform/linux/module.cpp
)
target_link_libraries(cw_base PUBLIC ${CMAKE_DL_LIBS})

# The icon, drawn at build time into an ICO and compiled into the program.
find_package(ZLIB REQUIRED)
add_executable(icongen tools/icongen/icongen.cpp)
target_link_libraries(icongen PRIVATE ZLIB::ZLIB)
set(CLACKWAVE_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/icon_data.cpp)
add_custom_command(
  OUTPUT ${CLACKWAVE_ICON_SOURCE} ${CMAKE_BINARY_DIR}/generated/icon.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND icongen ${CMAKE_BINARY_DIR}/generated/icon.ico ${CLACKWAVE_ICON_SOURCE}
  DEPENDS icongen
  COMMENT "Drawing icon.ico")

target_sources(cw_shell PRIVATE
  src/libs/shell/window_requests.cpp
  src/libs/shell/resources.cpp
  src/libs/shell/navigation.cpp
  src/libs/shell/opener.cpp
  src/libs/shell/state_pump.cpp
  src/libs/shell/tray.cpp
  src/libs/shell/window_controller.cpp
  src/libs/shell/icon.cpp
  src/libs/shell/test_hooks.cpp
  src/libs/shell/windowed_app.cpp
  ${CLACKWAVE_ICON_SOURCE}
)
if(CLACKWAVE_TEST_HOOKS)
  target_compile_definitions(cw_shell PRIVATE CLACKWAVE_TEST_HOOKS=1)
endif()

add_library(cw_bridge STATIC
  src/bridge/table.cpp
  src/bridge/dispatch.cpp
  src/bridge/ui.cpp
  src/bridge/config.cpp
  src/bridge/settings.cpp
  src/bridge/log.cpp
  src/bridge/window.cpp
  src/bridge/app.cpp
)
target_link_libraries(cw_bridge PUBLIC cw_shell)
cw_register_library(cw_bridge)

cw_add_tests(NAME test_window SOURCES
  tests/window/bridge_decode_test.cpp
  tests/window/resources_test.cpp
  tests/window/auto_start_exec_test.cpp
  tests/window/window_test.cpp
  tests/window/state_pump_test.cpp
  tests/window/tray_test.cpp
  LIBS cw_bridge
)
# The hooks' source compiled as a release build has it.
cw_add_tests(NAME test_release_hooks SOURCES
  tests/window/release_hooks_test.cpp
  src/libs/shell/test_hooks.cpp
  LIBS cw_base
)
