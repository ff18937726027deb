# Checks that the wire bytes docs/interface.md shows are the golden records the tests check
# against both libbinders: every record of the golden file appears in the page, as the same
# bytes, and the page shows no bytes of a record the file lacks. With LIBRARY, also that the page
# names every dynamic symbol the built library exports (as `SYMBOL`), whichever Android version,
# compiler and architecture built it.
#
#   cmake -DDOC=<docs/interface.md> -DGOLDEN=<tests/golden/wire-golden.txt>
#         [-DLIBRARY=<libzelksvc.so> -DNM=<nm>] -P CheckInterfaceDoc.cmake
#
# In the page, a record is a fenced block opened by ```wire RECORD; "#" starts a comment
# there, and only the hex digits count, however they are grouped. In the golden file, a record
# is a line "RECORD:" and the indented lines of hex below it.

cmake_minimum_required(VERSION 3.18)

foreach(var DOC GOLDEN)
    if(NOT ${var})
        message(FATAL_ERROR "CheckInterfaceDoc.cmake: -D${var}=... is required")
    endif()
endforeach()

# The hex digits of TEXT, comments and white space removed, in lower case.
function(hex_digits text out)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    string(REGEX REPLACE "[ \t\r\n]" "" text "${text}")
    string(TOLOWER "${text}" text)
    if(NOT text MATCHES "^[0-9a-f]*$")
        message(FATAL_ERROR "not hex: ${text}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${GOLDEN}" golden)
string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_.]+:\n([ \t]+[0-9a-fA-F ]+\n)+" records "\n${golden}\n")
set(golden_names "")
foreach(record IN LISTS records)
    string(REGEX MATCH "([A-Za-z0-9_.]+):\n(.*)" match "${record}")
    set(name "${CMAKE_MATCH_1}")
    hex_digits("${CMAKE_MATCH_2}" hex)
    set(golden_${name} "${hex}")
    list(APPEND golden_names "${name}")
endforeach()
if(NOT golden_names)
    message(FATAL_ERROR "${GOLDEN}: no records found")
endif()

file(READ "${DOC}" doc)
string(REGEX MATCHALL "```wire [^\n]*\n[^`]*```" blocks "${doc}")
set(errors "")
set(shown "")
foreach(block IN LISTS blocks)
    string(REGEX MATCH "```wire ([^\n]*)\n([^`]*)```" match "${block}")
    string(STRIP "${CMAKE_MATCH_1}" name)
    hex_digits("${CMAKE_MATCH_2}" hex)
    list(APPEND shown "${name}")
    if(NOT DEFINED golden_${name})
        string(APPEND errors "\n${name}: shown in ${DOC}, but ${GOLDEN} has no such record")
    elseif(NOT hex STREQUAL golden_${name})
        string(APPEND errors "\n${name}: the bytes in ${DOC} differ from ${GOLDEN}\n"
                             "    shown:  ${hex}\n    golden: ${golden_${name}}")
    endif()
endforeach()
foreach(name IN LISTS golden_names)
    if(NOT name IN_LIST shown)
        string(APPEND errors "\n${name}: a record of ${GOLDEN} that ${DOC} does not show")
    endif()
endforeach()

if(LIBRARY)
    execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE symbols
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} -D ${LIBRARY} failed (${status})")
    endif()
    string(REGEX MATCHALL "[^ \n]+\n" symbols "${symbols}")
    foreach(symbol IN LISTS symbols)
        string(STRIP "${symbol}" symbol)
        string(FIND "${doc}" "`${symbol}`" at)
        if(at EQUAL -1)
            string(APPEND errors "\n${LIBRARY} exports ${symbol}, which ${DOC} does not name")
        endif()
    endforeach()
endif()

if(errors)
    # NOTICE prints the lines as they are; an error message would be wrapped at 80 columns.
    message(NOTICE "${DOC} and ${GOLDEN} disagree:${errors}")
    message(FATAL_ERROR "${DOC} disagrees with the golden records or the library")
endif()
list(LENGTH golden_names count)
message(STATUS "${DOC} shows the ${count} records of ${GOLDEN}, byte for byte")
