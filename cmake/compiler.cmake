# Compiler settings shared by every target of the tree.
#
# Several computations are pinned to the last bit of single-precision
# arithmetic, so floating-point contraction stays off, -ffast-math is never
# used, and the code is built for the baseline x86-64 instruction set.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_compile_options(-ffp-contract=off -Wall -Wextra)

# VOV_SANITIZE=ON builds with AddressSanitizer and UBSan; VOV_SANITIZE=thread
# with ThreadSanitizer instead (the two cannot share a process). Either way
# the faster settings of a sanitized build apply (cmake/build_speed.cmake).
# A ThreadSanitizer build needs a oneTBB built with it as well (scripts/tsan):
# the system's is not instrumented, and its own synchronisation reads as
# races.
if(VOV_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(VOV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()

if(VOV_BUILD_FUZZ)
  # Coverage for libFuzzer across the whole library.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
