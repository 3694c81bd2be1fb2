# cmake -D PROGRAM=... -D OUTPUT=... -P ListSuites.cmake
# Run after a test program is built: writes the GoogleTest suites it holds
# to OUTPUT, as `set(suites ...)`, for the CTest tests that
# pelvane_test_suites (CMakeLists.txt) makes of them.

# A window test program starts Qt, which must not look for a display.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()

# A suite's line is its name and a full stop ("Suite." or, for typed and
# parameterised suites, "Prefix/Suite/0.  # TypeParam = ..."); its tests
# follow, indented. GoogleTest's main may say something first.
string(REGEX MATCHALL "\n[A-Za-z_][A-Za-z0-9_/]*\\.( |\n)" lines "\n${listing}\n")
set(suites)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n(.*)\\..$" "\\1" suite "${line}")
  list(APPEND suites ${suite})
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no test suite")
endif()
file(WRITE ${OUTPUT} "set(suites ${suites})\n")
