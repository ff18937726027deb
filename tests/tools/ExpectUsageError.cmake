# Runs PROGRAM with the arguments in ARGS (separated by '|') and expects exit code 2 and a
# message on stderr that contains MESSAGE.
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
                RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
if(NOT result EQUAL 2)
    message(FATAL_ERROR "${ARGS}: expected exit code 2, got '${result}'")
endif()
string(FIND "${error}" "${MESSAGE}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${ARGS}: expected a message with \"${MESSAGE}\", got: ${error}")
endif()
