# Runs PROGRAM with an unknown flag and expects exit code 2 and a message that names the flag.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --no-such-flag
                RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
if(NOT result EQUAL 2)
    message(FATAL_ERROR "expected exit code 2, got '${result}'")
endif()
if(NOT error MATCHES "unknown option '--no-such-flag'")
    message(FATAL_ERROR "unexpected message: ${error}")
endif()
