# Included by the top-level CMakeLists.txt when KZ_FUZZ is on, before any library is added:
# every object of the tree gets libFuzzer's coverage hooks and the address and undefined
# behaviour checks, so that a fault in the platform or the application stops a fuzz run just
# as one in a target does. Undefined behaviour aborts instead of printing and going on.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KZ_FUZZ needs clang (CC=clang CXX=clang++): libFuzzer is part of clang")
endif()

set(KZ_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(-fsanitize=fuzzer-no-link ${KZ_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
add_link_options(${KZ_FUZZ_SANITIZERS})
