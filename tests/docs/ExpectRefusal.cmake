# Runs CheckDocSample.cmake on sample INDEX of DOC with COMMAND and expects it to refuse with
# VERDICT: a non-zero exit and the verdict line, whole. Neither the page's path nor CMake's
# wrapping of messages can change that line.
#
#   cmake -DCHECK=<CheckDocSample.cmake> -DDOC=<page.md> -DINDEX=<n> -DCOMMAND=<program;arg;...>
#         -DVERDICT=<text> -P ExpectRefusal.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" "-DDOC=${DOC}" "-DINDEX=${INDEX}" "-DCOMMAND=${COMMAND}"
                        -P "${CHECK}"
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
string(FIND "\n${output}\n" "\ndoc-sample refused: ${VERDICT}\n" at)
if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "expected a refusal, \"doc-sample refused: ${VERDICT}\"; the check "
                        "exited with ${status} and printed:\n${output}")
endif()
