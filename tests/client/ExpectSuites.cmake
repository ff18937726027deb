# Runs PROGRAM (under EMULATOR, if set) with --gtest_list_tests and expects its suites to be
# exactly SUITES (separated by '|'), so that a suite added or renamed there gets an entry of its
# own here.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --gtest_list_tests
                RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests: exit code '${result}'")
endif()
# A suite's line is its name and a dot; its tests' lines start with blanks.
string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_/]+\\.( [^\n]*)?(\n|$)" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n?([A-Za-z0-9_/]+)\\..*" "\\1" suite "${line}")
    list(APPEND found "${suite}")
endforeach()
string(REPLACE "|" ";" SUITES "${SUITES}")
list(SORT found)
list(SORT SUITES)
if(NOT found STREQUAL SUITES)
    message(FATAL_ERROR "${PROGRAM} has the suites '${found}', its entries are for '${SUITES}'")
endif()
