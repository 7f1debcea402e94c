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

if(CLACKWAVE_TESTS)
  add_test(NAME ui_typecheck COMMAND ${CLACKWAVE_NPX} --no-install tsc --noEmit -p .
           WORKING_DIRECTORY ${CLACKWAVE_UI_DIR})
  add_test(NAME ui_vitest COMMAND ${CLACKWAVE_NPX} --no-install vitest run
           WORKING_DIRECTORY ${CLACKWAVE_UI_DIR})
endif()
