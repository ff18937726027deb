# The build folder as a CMake package: a service writer's own project finds this build's platform
# and the kit with
#
#   find_package(ZelkPlatform CONFIG REQUIRED)     # -DCMAKE_PREFIX_PATH=<this build folder>
#
# and links ZelkPlatform::binder, ::utils, ::log, ::cutils, ::base, ::zelksvc (libzelksvc.so,
# whose IZelksvc a service implements) and ::server (the Bn class), where the build has them.
# Each imported target carries what the build's own users get: its include folders, definitions
# and options (the platform headers' -include memory -include limits), its link dependencies,
# and, on ZelkPlatform::headers, what a compile needs besides: the vendor shape's
# __ANDROID_VNDK__ and the C++ runtime flags of the build's toolchain file (libc++).
#
# The build folder holds ZelkPlatformConfig.cmake (written at configure time) and
# ZelkPlatformLocations.cmake (at generate time: the libraries' file names).

# The package's targets: its name in the package, then the build's target.
set(_zelk_package_targets
    headers android::headers
    log android::log
    base android::base
    cutils android::cutils
    utils android::utils
    binder zelk::binder
    zelksvc zelksvc
    server zelksvc_server)

# The build's target $1 as itself, not an alias.
function(_zelk_package_real_target out target)
    get_target_property(_aliased ${target} ALIASED_TARGET)
    if(_aliased)
        set(${out} ${_aliased} PARENT_SCOPE)
    else()
        set(${out} ${target} PARENT_SCOPE)
    endif()
endfunction()

# Writes ZelkPlatformConfig.cmake and ZelkPlatformLocations.cmake into the build folder.
function(zelk_write_platform_package)
    set(_names "")
    set(_map "")
    list(LENGTH _zelk_package_targets _count)
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE 0 ${_last} 2)
        math(EXPR _j "${_i} + 1")
        list(GET _zelk_package_targets ${_i} _name)
        list(GET _zelk_package_targets ${_j} _target)
        if(TARGET ${_target})
            _zelk_package_real_target(_real ${_target})
            list(APPEND _names ${_name})
            set(_real_${_name} ${_real})
            list(APPEND _map "${_real}=${_name}")
        endif()
    endforeach()

    # What the package's targets are, in the order a target's dependencies come first.
    set(_config "")
    set(_locations "")
    foreach(_name IN LISTS _names)
        set(_real ${_real_${_name}})
        get_target_property(_type ${_real} TYPE)
        get_target_property(_imported ${_real} IMPORTED)
        if(_type STREQUAL "INTERFACE_LIBRARY")
            string(APPEND _config "add_library(ZelkPlatform::${_name} INTERFACE IMPORTED)\n")
        else()
            string(REPLACE "_LIBRARY" "" _kind "${_type}")
            string(APPEND _config "add_library(ZelkPlatform::${_name} ${_kind} IMPORTED)\n")
            if(_imported)
                get_target_property(_file ${_real} IMPORTED_LOCATION)
            else()
                set(_file "$<TARGET_FILE:${_real}>")
            endif()
            string(APPEND _locations "set(_zelk_location_${_name} \"${_file}\")\n")
            string(APPEND _config "set_target_properties(ZelkPlatform::${_name} PROPERTIES "
                                  "IMPORTED_LOCATION \"\${_zelk_location_${_name}}\")\n")
        endif()
        foreach(_property INCLUDE_DIRECTORIES SYSTEM_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                          COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES)
            get_target_property(_value ${_real} INTERFACE_${_property})
            if(NOT _value)
                continue()
            endif()
            if(_property STREQUAL "LINK_LIBRARIES")
                _zelk_package_links(_value "${_value}" "${_map}" ${_real})
            endif()
            string(REPLACE "\\" "\\\\" _value "${_value}")
            string(REPLACE "\"" "\\\"" _value "${_value}")
            string(REPLACE "$" "\\$" _value "${_value}")
            string(APPEND _config "set_property(TARGET ZelkPlatform::${_name} PROPERTY "
                                  "INTERFACE_${_property} \"${_value}\")\n")
        endforeach()
    endforeach()

    # The vendor shape's definition, which Soong gives every vendor module, and the C++ runtime
    # of the build's toolchain file (libc++ and Soong's -fno-exceptions -fno-rtti), which the
    # headers' users must share.
    set(_definitions "")
    if(NOT ZELK_BINDER_SHAPE STREQUAL "system")
        set(_definitions __ANDROID_VNDK__)
    endif()
    separate_arguments(_runtime_compile UNIX_COMMAND "${CMAKE_CXX_FLAGS_INIT}")
    separate_arguments(_runtime_link UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS_INIT}")
    set(_libcxx OFF)
    if(_runtime_compile MATCHES "libc\\+\\+|nostdinc\\+\\+")
        set(_libcxx ON)
    endif()
    list(TRANSFORM _runtime_compile REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
    foreach(_property COMPILE_DEFINITIONS:_definitions COMPILE_OPTIONS:_runtime_compile
                      LINK_OPTIONS:_runtime_link)
        string(REPLACE ":" ";" _pair "${_property}")
        list(GET _pair 0 _property)
        list(GET _pair 1 _variable)
        if(${_variable})
            string(APPEND _config "set_property(TARGET ZelkPlatform::headers APPEND PROPERTY "
                                  "INTERFACE_${_property} \"${${_variable}}\")\n")
        endif()
    endforeach()

    set(_toolchain "")
    if(CMAKE_TOOLCHAIN_FILE)
        get_filename_component(_toolchain "${CMAKE_TOOLCHAIN_FILE}" ABSOLUTE
                               BASE_DIR "${PROJECT_SOURCE_DIR}")
    endif()
    configure_file("${PROJECT_SOURCE_DIR}/cmake/ZelkPlatformConfig.cmake.in"
                   "${CMAKE_BINARY_DIR}/ZelkPlatformConfig.cmake" @ONLY)
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/ZelkPlatformLocations.cmake"
         CONTENT "# The libraries of ${CMAKE_BINARY_DIR}, by file.\n${_locations}")
    # Any architecture's project may look: the config itself tells one of another to use the
    # build's toolchain file.
    include(CMakePackageConfigHelpers)
    write_basic_package_version_file("${CMAKE_BINARY_DIR}/ZelkPlatformConfigVersion.cmake"
        VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
endfunction()

# The link dependencies $2 of target $4 with the build's targets named as the package names them
# ($3: REAL=NAME pairs). Another target there is an error: the package would miss it.
function(_zelk_package_links out links map target)
    set(_result "")
    foreach(_link IN LISTS links)
        set(_wrap "")
        if(_link MATCHES "^\\$<LINK_ONLY:(.*)>$")
            set(_link "${CMAKE_MATCH_1}")
            set(_wrap LINK_ONLY)
        endif()
        if(TARGET ${_link})
            _zelk_package_real_target(_real ${_link})
            set(_found "")
            foreach(_pair IN LISTS map)
                if(_pair MATCHES "^(.*)=(.*)$" AND CMAKE_MATCH_1 STREQUAL _real)
                    set(_found "ZelkPlatform::${CMAKE_MATCH_2}")
                endif()
            endforeach()
            if(NOT _found)
                message(FATAL_ERROR "ZelkPlatform: ${target} links ${_link}, which the package "
                                    "does not export (cmake/ZelkPlatformPackage.cmake).")
            endif()
            set(_link "${_found}")
        endif()
        if(_wrap)
            set(_link "$<LINK_ONLY:${_link}>")
        endif()
        list(APPEND _result "${_link}")
    endforeach()
    set(${out} "${_result}" PARENT_SCOPE)
endfunction()
