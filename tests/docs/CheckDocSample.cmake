# Checks that a sample output shown in a page is what its command prints today: runs the
# command, and compares its output (stdout and stderr together, as a terminal shows them) with
# the page's block, after both are normalised.
#
# A refusal exits non-zero and prints its verdict on a line of its own, unwrapped (CMake wraps a
# FATAL_ERROR message at 80 columns, so that its words move with the page's path):
#   doc-sample refused: the page shows another output
#   doc-sample refused: the command exited with STATUS
#
#   cmake -DDOC=<page.md> -DINDEX=<n> -DCOMMAND=<program;arg;...> [-DWORKDIR=<dir>]
#         -P CheckDocSample.cmake
#
# In the page, a sample is the ```text block right after a marker naming the command that
# prints it (see DocSamples.cmake); INDEX counts the page's markers from 0. "output of:" shows
# the whole output, "output ends with:" its last lines. The command must exit with 0.
#
# What changes from run to run is normalised in both: dates, clock times, the pid and tid of a
# logcat line (in either version's layout), "(pid N)", and durations ("0.99 ms", "1.5 s").

cmake_minimum_required(VERSION 3.18)

foreach(var DOC COMMAND)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "CheckDocSample.cmake: -D${var}=... is required")
    endif()
endforeach()
if(NOT DEFINED INDEX)
    message(FATAL_ERROR "CheckDocSample.cmake: -DINDEX=... is required")
endif()
if(NOT WORKDIR)
    set(WORKDIR "${CMAKE_CURRENT_BINARY_DIR}")
endif()

# Prints the verdict line and the details, then fails.
function(refuse verdict details)
    message(NOTICE "doc-sample refused: ${verdict}\n${details}")
    message(FATAL_ERROR "${DOC}: the sample of index ${INDEX} is refused")
endfunction()

# A marker is a line of its own, and the block follows it (DocSamples.cmake finds the same).
set(_marker "\n<!-- output (of|ends with): ([^\n]*) -->\n+```text\n([^`]*)```")

function(normalise text out)
    string(REPLACE "\r" "" text "${text}")
    set(d "[0-9]")
    # A logcat line: "TAG P MM-DD hh:mm:ss[.mmm] PID TID message".
    set(clock "${d}${d}:${d}${d}:${d}${d}(\\.${d}+)?")
    string(REGEX REPLACE "([VDIWEF]) ${d}${d}-${d}${d} ${clock} +${d}+ +${d}+ "
           "\\1 MM-DD hh:mm:ss PID TID " text "${text}")
    # Android 10's liblog (the armhf build) writes the same line in its brief form,
    # "P/TAG(PID): message": it reads as the logcat line the pages show.
    string(REGEX REPLACE "(^|\n)([VDIWEF])/([^ (\n]+) *\\( *${d}+\\): "
           "\\1\\3 \\2 MM-DD hh:mm:ss PID TID " text "${text}")
    # Android 14's liblog writes "MM-DD hh:mm:ss.mmm PID TID P TAG: message".
    string(REGEX REPLACE "(^|\n)${d}${d}-${d}${d} ${clock} +${d}+ +${d}+ ([VDIWEF]) "
           "\\1MM-DD hh:mm:ss PID TID \\3 " text "${text}")
    string(REGEX REPLACE "${d}${d}${d}${d}-${d}${d}-${d}${d}" "YYYY-MM-DD" text "${text}")
    string(REGEX REPLACE "${clock}" "hh:mm:ss" text "${text}")
    string(REGEX REPLACE "\\(pid ${d}+\\)" "(pid PID)" text "${text}")
    string(REGEX REPLACE "${d}+(\\.${d}+)? (ms|us|s)([^A-Za-z]|$)" "T \\2\\3" text "${text}")
    # Trailing blanks and blank last lines do not count.
    string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The INDEX-th sample, found by matching on from the end of the one before: a sample's text
# may hold ";", which a CMake list would split.
file(READ "${DOC}" rest)
string(PREPEND rest "\n")
foreach(i RANGE ${INDEX})
    string(REGEX MATCH "${_marker}" sample "${rest}")
    if(NOT sample)
        message(FATAL_ERROR "${DOC}: no sample ${INDEX} (it has ${i})")
    endif()
    string(FIND "${rest}" "${sample}" at)
    string(LENGTH "${sample}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
set(part "${CMAKE_MATCH_1}")
set(shown_command "${CMAKE_MATCH_2}")
normalise("${CMAKE_MATCH_3}" shown)

execute_process(COMMAND ${COMMAND} WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
normalise("${output}" printed)
if(NOT status EQUAL 0)
    refuse("the command exited with ${status}"
           "--- ${DOC}, sample of `${shown_command}`; the command printed:\n${output}")
endif()

if(part STREQUAL "ends with")
    # The block's lines are the output's last lines.
    string(LENGTH "${shown}" shown_length)
    string(LENGTH "${printed}" printed_length)
    math(EXPR start "${printed_length} - ${shown_length}")
    set(compared "${printed}")
    if(start GREATER 0)
        string(SUBSTRING "${printed}" ${start} -1 compared)
        math(EXPR before "${start} - 1")
        string(SUBSTRING "${printed}" ${before} 1 boundary)
        if(NOT boundary STREQUAL "\n")
            set(compared "")
        endif()
    endif()
else()
    set(compared "${printed}")
endif()

if(NOT compared STREQUAL shown)
    string(CONCAT details "--- ${DOC}, sample of `${shown_command}`, after normalising; shown:\n"
           "${shown}\n--- printed:\n${printed}")
    refuse("the page shows another output" "${details}")
endif()
message(STATUS "${DOC}: the sample of `${shown_command}` is what it prints")
