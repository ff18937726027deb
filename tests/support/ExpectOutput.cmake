# Runs PROGRAM (under EMULATOR, if set) with the arguments in ARGS (separated by '|') and expects
# exit code 0 and output (stdout and stderr together) that matches the regular expression
# MATCH and, when ABSENT is set, does not match that one. ctest's PASS_REGULAR_EXPRESSION alone
# would pass a program that printed the line and failed later (a sanitizer's report at exit).
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: expected exit code 0, got '${result}'")
endif()
if(NOT output MATCHES "${MATCH}")
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: the output does not match \"${MATCH}\"")
endif()
if(DEFINED ABSENT AND output MATCHES "${ABSENT}")
    message(FATAL_ERROR "${PROGRAM} ${ARGS}: the output matches \"${ABSENT}\"")
endif()
