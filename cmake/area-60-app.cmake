# Global app state: the shared sound-pack cache of the windowed application.
add_library(cw_app STATIC
  src/state/app.cpp
)
target_link_libraries(cw_app PUBLIC cw_packs cw_base)
cw_register_library(cw_app)

cw_add_tests(NAME test_app SOURCES
  tests/app/app_state_test.cpp
  LIBS cw_app
)
