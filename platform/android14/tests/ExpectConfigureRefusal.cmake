# Configures the project in a scratch folder with the given options and passes only when CMake
# refuses, with a message that holds EXPECT (white space folded: CMake wraps its messages).
#
#   cmake -DSOURCE=DIR -DWORK=DIR -DEXPECT=TEXT "-DOPTIONS=-DA=1|-DB=2" \
#         -P ExpectConfigureRefusal.cmake
#
# OPTIONS are separated by "|": a path in one may hold blanks.
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" OPTIONS "${OPTIONS}")
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" ${OPTIONS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE "${WORK}")
string(REGEX REPLACE "[ \t\r\n]+" " " folded "${out}")
if(status EQUAL 0)
    message(FATAL_ERROR "configured with ${OPTIONS}; expected a refusal saying \"${EXPECT}\"")
endif()
string(FIND "${folded}" "${EXPECT}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "refused, but without \"${EXPECT}\":\n${out}")
endif()
