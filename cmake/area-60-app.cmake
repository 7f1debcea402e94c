# Global app state: the shared sound-pack cache of the windowed application.
cw_add_tests(NAME test_app SOURCES
  tests/app/app_state_test.cpp
  LIBS cw_state
)
