# Fails if a library built against libc++ names libstdc++ anywhere a loader or a linking module
# sees it: a NEEDED entry, a dynamic symbol of a libstdc++ version node (GLIBCXX_*, CXXABI_*), or
# a dynamic symbol whose name has a standard template outside libc++'s namespace std::__1
# (libstdc++'s std::vector<...>, std::__cxx11::basic_string<...>). libc++abi's own names, such
# as std::terminate() or std::type_info, are plain std:: and pass.
#
#   cmake -DLIBRARY=<lib.so> [-DREADELF=readelf] -P CheckLibcxxOnly.cmake

cmake_minimum_required(VERSION 3.18)

if(NOT LIBRARY)
    message(FATAL_ERROR "CheckLibcxxOnly.cmake: -DLIBRARY=... is required")
endif()
if(NOT READELF)
    set(READELF readelf)
endif()

execute_process(COMMAND "${READELF}" --wide --dynamic --dyn-syms --demangle "${LIBRARY}"
                RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${READELF} failed on ${LIBRARY} (${result}): ${error}")
endif()

set(findings "")
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*libstdc\\+\\+[^\n]*" needed "${listing}")
foreach(line IN LISTS needed)
    list(APPEND findings "NEEDED: ${line}")
endforeach()
# The symbol table's lines: "Num: Value Size Type Bind Vis Ndx Name".
string(REGEX MATCHALL "\n *[0-9]+: [^\n]*" symbols "${listing}")
foreach(line IN LISTS symbols)
    # (CMake's regular expressions have no {n}: the six columns before the name, spelt out.)
    string(REGEX REPLACE "^\n *[0-9]+: +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +" "" name
           "${line}")
    string(REPLACE "std::__1::" "" outside_libcxx "${name}")
    if(name MATCHES "@@?(GLIBCXX|CXXABI)_")
        list(APPEND findings "libstdc++ symbol version: ${name}")
    elseif(outside_libcxx MATCHES "std::([A-Za-z_0-9]+<|__cxx11::)")
        list(APPEND findings "libstdc++ type: ${name}")
    endif()
endforeach()

if(findings)
    list(LENGTH findings count)
    list(JOIN findings "\n  " findings)
    message(FATAL_ERROR "${LIBRARY} names libstdc++ (${count}):\n  ${findings}")
endif()
message(STATUS "${LIBRARY}: libc++ only")
