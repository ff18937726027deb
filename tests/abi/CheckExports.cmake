# Checks that a shared library's dynamic symbol table defines exactly the symbols of a list:
# nothing missing, and nothing else (no proxy class, no helper, no template instance).
#
#   cmake -DNM=<nm for the library's target> -DLIBRARY=<lib.so> -DEXPECTED=<exports.txt>
#         -DPOINTER_SIZE=<4|8> -DCOMPILER_ID=<GNU|Clang> [-DCXXFILT=<c++filt>]
#         -P CheckExports.cmake
#
# EXPECTED holds one mangled name a line; "#" starts a comment, @VCALL@ stands for three
# pointers (the vcall offset of a destructor's virtual thunk), and a "gcc:" prefix marks a name
# that only a g++ build defines.

foreach(var NM LIBRARY EXPECTED POINTER_SIZE COMPILER_ID)
    if(NOT ${var})
        message(FATAL_ERROR "CheckExports.cmake: -D${var}=... is required")
    endif()
endforeach()

math(EXPR vcall_offset "3 * ${POINTER_SIZE}")
file(STRINGS "${EXPECTED}" lines)
set(expected "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line MATCHES "^gcc:(.*)")
        if(NOT COMPILER_ID STREQUAL "GNU")
            continue()
        endif()
        set(line "${CMAKE_MATCH_1}")
    endif()
    if(line)
        string(REPLACE "@VCALL@" "${vcall_offset}" line "${line}")
        list(APPEND expected "${line}")
    endif()
endforeach()

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${error}")
endif()
# POSIX format: "name type value [size]" a line.
string(REGEX REPLACE "\n$" "" output "${output}")
string(REPLACE "\n" ";" output "${output}")
set(actual "")
foreach(line IN LISTS output)
    string(REGEX MATCH "^[^ ]+" name "${line}")
    # A versioned name reads name@VERSION or name@@VERSION; the list has plain names.
    string(REGEX REPLACE "@.*" "" name "${name}")
    list(APPEND actual "${name}")
endforeach()
list(REMOVE_DUPLICATES actual)

set(missing ${expected})
if(actual)
    list(REMOVE_ITEM missing ${actual})
endif()
set(extra ${actual})
list(REMOVE_ITEM extra ${expected})

function(describe names out)
    set(text "")
    foreach(name IN LISTS names)
        set(readable "${name}")
        if(CXXFILT)
            execute_process(COMMAND "${CXXFILT}" "${name}" OUTPUT_VARIABLE readable
                            OUTPUT_STRIP_TRAILING_WHITESPACE)
        endif()
        string(APPEND text "\n    ${name}  (${readable})")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(missing OR extra)
    describe("${missing}" missing_text)
    describe("${extra}" extra_text)
    message(FATAL_ERROR "${LIBRARY}: dynamic symbols differ from ${EXPECTED}\n"
                        "  missing:${missing_text}\n  not expected:${extra_text}")
endif()
list(LENGTH actual count)
message(STATUS "${LIBRARY}: the ${count} expected dynamic symbols, no others")
