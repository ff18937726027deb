# Writes the ctest entries of build BUILD, but for the host's own (label on-host), as a list that
# tests/binder/run-in-vm.sh runs without ctest, for a guest that cannot run the host's ctest
# (another architecture). Runs on the host:
#
#   cmake -DBUILD=BUILD -DOUT=FILE -P tests/binder/list-tests.cmake
#
# One line per test, shell-quoted words:
#   NAME TIMEOUT WORKING_DIRECTORY LABELS SKIP_RETURN_CODE [env VAR=VALUE...] PROGRAM [ARG]...
# LABELS comma-separated, SKIP_RETURN_CODE empty when the entry has none, env with the entry's
# ENVIRONMENT. The cross-compiling emulator that ctest puts first (qemu-arm) is left out: the
# program is the first word inside BUILD.
# The runner runs the command as listed and judges it by its exit status alone: an entry that
# ctest would judge otherwise (by its output, or inverted), run in another environment
# (ENVIRONMENT_MODIFICATION) or not run (DISABLED) is refused.
cmake_minimum_required(VERSION 3.19)
if(NOT BUILD OR NOT OUT)
    message(FATAL_ERROR "usage: cmake -DBUILD=BUILD -DOUT=FILE -P list-tests.cmake")
endif()
get_filename_component(BUILD "${BUILD}" REALPATH)
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${BUILD}" --show-only=json-v1
                        -LE "^on-host$"
                OUTPUT_VARIABLE json RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ctest --show-only failed in ${BUILD}")
endif()

function(shell_quote out word)
    string(REPLACE "'" "'\\''" word "${word}")
    set(${out} "'${word}'" PARENT_SCOPE)
endfunction()

set(refused PASS_REGULAR_EXPRESSION FAIL_REGULAR_EXPRESSION SKIP_REGULAR_EXPRESSION WILL_FAIL
    TIMEOUT_AFTER_MATCH ENVIRONMENT_MODIFICATION DISABLED)
set(lines "")
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON name GET "${json}" tests ${i} name)
    set(timeout 300)
    set(workdir "${BUILD}")
    set(labels "")
    set(skip_code "")
    set(environment "")
    string(JSON nprops ERROR_VARIABLE none LENGTH "${json}" tests ${i} properties)
    if(NOT none AND nprops GREATER 0)
        math(EXPR plast "${nprops} - 1")
        foreach(p RANGE ${plast})
            string(JSON pname GET "${json}" tests ${i} properties ${p} name)
            string(JSON pvalue GET "${json}" tests ${i} properties ${p} value)
            # WILL_FAIL and DISABLED only when set.
            if(pname IN_LIST refused AND NOT pvalue STREQUAL "OFF")
                message(FATAL_ERROR "test ${name}: the test list cannot carry ${pname} (the "
                                    "guest's runner runs the command as listed and judges it "
                                    "by its exit status alone)")
            elseif(pname STREQUAL "TIMEOUT")
                string(REGEX REPLACE "\\..*" "" timeout "${pvalue}")
            elseif(pname STREQUAL "WORKING_DIRECTORY")
                set(workdir "${pvalue}")
            elseif(pname STREQUAL "SKIP_RETURN_CODE")
                set(skip_code "${pvalue}")
            elseif(pname STREQUAL "LABELS" OR pname STREQUAL "ENVIRONMENT")
                set(values "")
                string(JSON nvalues LENGTH "${json}" tests ${i} properties ${p} value)
                math(EXPR vlast "${nvalues} - 1")
                foreach(v RANGE ${vlast})
                    string(JSON value GET "${json}" tests ${i} properties ${p} value ${v})
                    list(APPEND values "${value}")
                endforeach()
                if(pname STREQUAL "LABELS")
                    list(JOIN values "," labels)
                else()
                    foreach(value IN LISTS values)
                        shell_quote(q "${value}")
                        string(APPEND environment " ${q}")
                    endforeach()
                endif()
            endif()
        endforeach()
    endif()
    string(JSON nwords LENGTH "${json}" tests ${i} command)
    math(EXPR wlast "${nwords} - 1")
    set(words "")
    foreach(w RANGE ${wlast})
        string(JSON word GET "${json}" tests ${i} command ${w})
        string(FIND "${word}" "${BUILD}/" at)
        if(words OR at EQUAL 0)
            shell_quote(q "${word}")
            string(APPEND words " ${q}")
        endif()
    endforeach()
    if(NOT words)
        message(FATAL_ERROR "test ${name}: no program inside ${BUILD}")
    endif()
    shell_quote(qname "${name}")
    shell_quote(qdir "${workdir}")
    shell_quote(qlabels "${labels}")
    shell_quote(qcode "${skip_code}")
    if(environment)
        set(words " env${environment}${words}")
    endif()
    string(APPEND lines "${qname} ${timeout} ${qdir} ${qlabels} ${qcode}${words}\n")
endforeach()
file(WRITE "${OUT}" "${lines}")
