# cmake -DPROGRAM=<test program> -DFILTER=<gtest filter> -DOUTPUT=<file>
#       -P list_test_suites.cmake
#
# Writes the names of the program's test suites that hold a test the filter
# lets through, one a line (vov_add_test_suites() in test_suite_entries.cmake).

set(filter "")
if(FILTER)
  set(filter "--gtest_filter=${FILTER}")
endif()
execute_process(COMMAND ${PROGRAM} --gtest_list_tests ${filter}
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# A suite's line starts in the first column and ends with a dot, followed by
# "# TypeParam = ..." for a typed suite; its tests' lines are indented.
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    string(APPEND suites "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(suites STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()

# Written only when it changes, so that ctest's view stays put across links
# that add no suite.
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL suites)
  file(WRITE ${OUTPUT} "${suites}")
endif()
