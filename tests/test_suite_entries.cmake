# vov_add_test_suites(<target> [PREFIX <prefix>] [EXCLUDE <gtest pattern>...]
#                     [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value>...])
#
# One ctest entry per GoogleTest test suite of the program <target>, named
# <prefix><suite> and running `<target> --gtest_filter=<suite>.*`. Starting a
# test program under the sanitizers (and, for the editor's, Qt) costs about
# as much as an average test, so a process per suite rather than per test
# halves the test run; a failure is still named in the entry's output
# ("[  FAILED  ] Suite.Test"), and `ctest -R <suite>` still picks it.
#
# The suites are listed after every link of the program (its
# --gtest_list_tests), so a suite added later gets its entry by itself. Tests
# whose full names match an EXCLUDE pattern are listed and run by no entry of
# this function (their own entries set their environment). An entry whose
# tests were all skipped is reported as skipped.
function(vov_add_test_suites target)
  cmake_parse_arguments(S "" "PREFIX;TIMEOUT" "EXCLUDE;ENVIRONMENT" ${ARGN})
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT 300)
  endif()
  set(exclude "")
  if(S_EXCLUDE)
    list(JOIN S_EXCLUDE ":" exclude)
    set(exclude "-${exclude}")
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DFILTER=${exclude}"
            -DOUTPUT=${list_file} -P ${PROJECT_SOURCE_DIR}/tests/list_test_suites.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    BYPRODUCTS ${list_file}
    VERBATIM)

  # Read by ctest: one entry per listed suite, or one that fails when the
  # program was never built.
  file(GENERATE OUTPUT ${ctest_file} CONTENT "\
if(EXISTS [==[${list_file}]==])
  file(STRINGS [==[${list_file}]==] suites)
  foreach(suite IN LISTS suites)
    add_test(\"${S_PREFIX}\${suite}\" \"$<TARGET_FILE:${target}>\"
             --gtest_filter=\${suite}.*${exclude})
    set_tests_properties(\"${S_PREFIX}\${suite}\" PROPERTIES
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      TIMEOUT ${S_TIMEOUT}
      ENVIRONMENT \"${S_ENVIRONMENT}\"
      SKIP_REGULAR_EXPRESSION \"\\\\[  PASSED  \\\\] 0 tests\\\\.\\n(\\\\[  SKIPPED \\\\][^\\n]*\\n)+$\")
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
