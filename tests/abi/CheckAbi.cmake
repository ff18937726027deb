# Compares a build's libzelksvc.so with its committed ABI baseline, or rewrites the baseline.
#
#   cmake -DLIBRARY=<libzelksvc.so> -DBASELINE=<tests/abi/baseline/libzelksvc.ARCH-COMPILER.abi>
#         [-DOUTPUT=<the library's description, default LIBRARY.abi>] [-DUPDATE=ON]
#         [-DIGNORE_SONAME=ON] [-DABIDW=abidw] [-DABIDIFF=abidiff] -P CheckAbi.cmake
#
# abidw describes the library (ELF symbols; exported functions and variables with their types;
# IZelksvc's size, bases, members and vtable slots) from its DWARF, leaving out what
# libzelksvc.abignore names. abidiff then compares that description with the baseline. Every
# change fails, whatever abidiff's exit status calls it: bit 4 (an ABI change, such as an added
# function or symbol) as well as bit 8 (an incompatible one, such as a removed symbol). abidiff
# runs a second time with --harmless, since by default it hides some changes the contract
# counts, such as a changed parameter type of a pure virtual function (it has no symbol).
#
# UPDATE=ON writes the description to BASELINE instead (scripts/abi-baseline.sh), after printing
# abidiff's report against the old baseline. IGNORE_SONAME=ON is for a library that another
# build system names differently (mini-soong's libzelksvc.so.0).

cmake_minimum_required(VERSION 3.18)

foreach(var LIBRARY BASELINE)
    if(NOT ${var})
        message(FATAL_ERROR "CheckAbi.cmake: -D${var}=... is required")
    endif()
endforeach()
if(NOT ABIDW)
    set(ABIDW abidw)
endif()
if(NOT ABIDIFF)
    set(ABIDIFF abidiff)
endif()
if(NOT OUTPUT)
    set(OUTPUT "${LIBRARY}.abi")
endif()
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

execute_process(
    COMMAND "${ABIDW}" --exported-interfaces-only --drop-undefined-syms --no-elf-needed
            --no-show-locs --no-comp-dir-path --no-corpus-path
            --suppressions "${CMAKE_CURRENT_LIST_DIR}/libzelksvc.abignore"
            --out-file "${OUTPUT}" "${LIBRARY}"
    RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ABIDW} failed on ${LIBRARY} (${result}): ${error}")
endif()
file(READ "${OUTPUT}" abi)
# The translation unit is named by its path in the checkout; the baseline reads the same in any.
string(REPLACE "path='${root}/" "path='" abi "${abi}")
file(WRITE "${OUTPUT}" "${abi}")
if(NOT abi MATCHES "<abi-instr ")
    message(FATAL_ERROR "${LIBRARY} has no DWARF, so only its symbols could be compared: "
                        "build it with -g (CMAKE_BUILD_TYPE RelWithDebInfo or Debug)")
endif()

# Runs abidiff (extra options in ARGN) on the baseline and the description; sets rc and report.
function(compare)
    set(options ${ARGN})
    if(IGNORE_SONAME)
        list(APPEND options --ignore-soname)
    endif()
    execute_process(COMMAND "${ABIDIFF}" ${options} "${BASELINE}" "${OUTPUT}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(rc "${code}" PARENT_SCOPE)
    set(report "${out}" PARENT_SCOPE)
endfunction()

# abidiff's exit status in words.
function(describe_status code out)
    if(NOT code MATCHES "^[0-9]+$")
        set(${out} "abidiff did not run: ${code}" PARENT_SCOPE)
        return()
    endif()
    set(bits 1 2 4 8)
    set(names "error" "usage error" "ABI change" "incompatible ABI change")
    set(words "")
    foreach(bit name IN ZIP_LISTS bits names)
        math(EXPR isset "${code} & ${bit}")
        if(isset)
            list(APPEND words "${name}")
        endif()
    endforeach()
    list(JOIN words ", " words)
    set(${out} "abidiff exit status ${code}: ${words}" PARENT_SCOPE)
endfunction()

if(UPDATE)
    if(EXISTS "${BASELINE}")
        compare()
        if(rc EQUAL 0)
            compare(--harmless)
        endif()
        if(rc EQUAL 0)
            message(STATUS "${BASELINE}: no ABI change")
        else()
            describe_status("${rc}" status)
            message(STATUS "${BASELINE}: ${status}\n${report}")
        endif()
    endif()
    file(WRITE "${BASELINE}" "${abi}")
    message(STATUS "wrote ${BASELINE}")
    return()
endif()

if(NOT EXISTS "${BASELINE}")
    message(FATAL_ERROR "no ABI baseline ${BASELINE}: scripts/abi-baseline.sh writes it")
endif()
compare()
set(note "")
if(rc EQUAL 0)
    compare(--harmless)
    set(note "abidiff counts these changes harmless and hides them by default; the contract \
holds them to the baseline too.\n")
endif()
if(NOT rc EQUAL 0)
    describe_status("${rc}" status)
    message(FATAL_ERROR
            "${LIBRARY} differs from the ABI baseline ${BASELINE} (${status}).\n${note}"
            "${report}\n"
            "An intended change of the ABI: run scripts/abi-baseline.sh and commit the new "
            "baselines with it (docs/interface.md).")
endif()
message(STATUS "${LIBRARY} matches the ABI baseline ${BASELINE}")
