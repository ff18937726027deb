# The sample outputs that the pages show, each a ctest entry that runs its command and compares
# (CheckDocSample.cmake). A page marks a sample with an HTML comment, which renders as nothing,
# right before its ```text block:
#
#   <!-- output of: bash scripts/demo.sh --enable appone/appone:ui/2.1/77 -->
#   <!-- output ends with: bash scripts/demo.sh --binder --temperatures 36.5,41.25 -->
#
# The command is the one the page tells the reader to run. The entry runs what that command
# runs once set-up and build are done, with this build's programs:
#   bash scripts/demo.sh ARG...             OUT/zelk-hint ARG...
#   bash scripts/demo.sh --binder ARG...    sh tools/zelk-hint/binder-demo.sh OUT ARG...
#                                           (in the binder VM, beside the suite's manager)
# A sample of `demo.sh --android 14 ...` runs in the builds of Android 14, the others in those of
# Android 10.

set(_zelk_doc_pages "${PROJECT_SOURCE_DIR}/README.md")
file(GLOB _zelk_doc_more "${PROJECT_SOURCE_DIR}/docs/*.md")
list(APPEND _zelk_doc_pages ${_zelk_doc_more})
set(ZELK_DOC_SAMPLE_CHECK "${CMAKE_CURRENT_LIST_DIR}/CheckDocSample.cmake")

# Adds an entry for every sample whose command runs where this build does: WHERE is inprocess
# (the demo in process) or binder (the demo on the driver, x86-64 only: the check is a host
# cmake script).
function(zelk_add_doc_samples where)
    foreach(page IN LISTS _zelk_doc_pages)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page}")
        file(READ "${page}" text)
        # A marker is a line of its own with the block right after it, as CheckDocSample.cmake
        # finds it.
        string(REGEX MATCHALL "\n<!-- output (of|ends with): [^\n]* -->\n+```text\n" markers
               "\n${text}")
        get_filename_component(page_name "${page}" NAME_WE)
        set(index 0)
        foreach(marker IN LISTS markers)
            string(REGEX MATCH "<!-- output [a-z ]+: bash scripts/demo.sh( --binder)?([^\n]*) -->"
                   match "${marker}")
            if(NOT match)
                string(STRIP "${marker}" marker)
                message(FATAL_ERROR "${page}: no way to run the sample of\n${marker}")
            endif()
            set(binder "${CMAKE_MATCH_1}")
            separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_2}")
            set(arch x86_64)
            if(args MATCHES "^--arch;")
                list(GET args 1 arch)
                list(REMOVE_AT args 0 1)
            endif()
            # A sample runs in the builds of its Android version (--android, default 10).
            set(android 10)
            if(args MATCHES "^--android;")
                list(GET args 1 android)
                list(REMOVE_AT args 0 1)
            endif()
            set(command "")
            if(NOT android STREQUAL ZELK_ANDROID_VERSION)
                # Another version's build runs it.
            elseif(where STREQUAL "inprocess" AND NOT binder)
                set(command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:zelk-hint> ${args})
            elseif(where STREQUAL "binder" AND binder AND arch STREQUAL "x86_64")
                set(command sh "${PROJECT_SOURCE_DIR}/tools/zelk-hint/binder-demo.sh"
                            "$<TARGET_FILE_DIR:zelk-hint>" ${args})
            endif()
            if(command)
                set(name doc_sample.${page_name}.${index})
                add_test(NAME ${name}
                         COMMAND ${CMAKE_COMMAND} "-DDOC=${page}" -DINDEX=${index}
                                 "-DCOMMAND=${command}" "-DWORKDIR=${PROJECT_SOURCE_DIR}"
                                 -P "${ZELK_DOC_SAMPLE_CHECK}")
                if(where STREQUAL "binder")
                    # The suite's vndservicemanager already serves the device.
                    set_tests_properties(${name} PROPERTIES ENVIRONMENT ZELK_DEMO_MANAGER=running)
                endif()
            endif()
            math(EXPR index "${index} + 1")
        endforeach()
    endforeach()
endfunction()
