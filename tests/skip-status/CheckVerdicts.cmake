# Runs ctest in DIR and expects each entry's verdict as VERDICTS lists it ("NAME=Passed",
# "NAME=Skipped", "NAME=Failed", separated by '|').
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${DIR}" --output-on-failure
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
string(REPLACE "|" ";" VERDICTS "${VERDICTS}")
set(wrong "")
foreach(verdict IN LISTS VERDICTS)
    string(REPLACE "=" ";" fields "${verdict}")
    list(GET fields 0 name)
    list(GET fields 1 expected)
    # "1/5 Test #1: mixed ..........***Failed    0.01 sec"
    if(NOT output MATCHES "Test +#[0-9]+: ${name} [^\n]*[ *]${expected} ")
        string(APPEND wrong "\n  ${name}: expected ${expected}")
    endif()
endforeach()
if(wrong)
    message(FATAL_ERROR "ctest's verdicts differ:${wrong}")
endif()
