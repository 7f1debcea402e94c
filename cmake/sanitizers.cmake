# Sanitizer and fuzzing builds, with clang-16 (CC=clang-16 CXX=clang++-16):
# CLACKWAVE_SANITIZE builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (any undefined behaviour stops the program);
# CLACKWAVE_FUZZ adds libFuzzer's coverage to all of it and builds the fuzz
# targets of tests/fuzz/ into fuzz/ of the build folder. Included before any
# target, so every target of every folder is built with the same flags.
option(CLACKWAVE_SANITIZE "Build with ASan and UBSan (clang)" OFF)
option(CLACKWAVE_FUZZ "Build the libFuzzer targets (clang-16; implies CLACKWAVE_SANITIZE)" OFF)

if(CLACKWAVE_FUZZ OR CLACKWAVE_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CLACKWAVE_SANITIZE and CLACKWAVE_FUZZ need clang: CC=clang-16 CXX=clang++-16")
  endif()
  set(CW_SANITIZE_FLAGS "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
  if(CLACKWAVE_FUZZ)
    string(APPEND CW_SANITIZE_FLAGS " -fsanitize=fuzzer-no-link")
  endif()
  string(APPEND CMAKE_C_FLAGS " ${CW_SANITIZE_FLAGS}")
  string(APPEND CMAKE_CXX_FLAGS " ${CW_SANITIZE_FLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -fsanitize=address,undefined")
endif()
