# The entries that run on the host, labelled on-host: they check what this build holds, then boot
# the binder VM of its architecture and run the suite above in it. `ctest --preset NAME` runs
# them (the test presets select the label); the guest's ctest and the Arm guest's test list
# leave them out. The VMs take turns: each takes 1 GiB and two cores.
set(_build "${CMAKE_BINARY_DIR}")
set(_root "${PROJECT_SOURCE_DIR}")
set(_vm bash "${_root}/vm/run.sh" --arch ${ZELK_ARCH} --share "${_build}")

function(zelk_on_host_test name timeout)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES LABELS on-host TIMEOUT ${timeout}
                         WORKING_DIRECTORY "${_root}")
endfunction()

# The libbinder the suite runs on is the platform's own, for the build's architecture.
zelk_on_host_test(host.built 60 bash "${CMAKE_CURRENT_SOURCE_DIR}/check-build.sh" "${_build}"
                  ${ZELK_ARCH} ${ZELK_BINDER_SHAPE})

# Android 10's property_info_checker over the VM's merged property_contexts and its compiled
# policy, as Android's build runs it (built for the build machine: not in a cross build).
if(TARGET property_info_checker)
    zelk_on_host_test(host.property_info 60 bash
                      "${CMAKE_CURRENT_SOURCE_DIR}/sepolicy/check-property-info.sh"
                      "$<TARGET_FILE:property_info_checker>" "${_build}/selinux")
endif()

# The checker where there is no binder driver, as on the host: exit status 2 and a sentence that
# names the node (from Android 11 on, /dev/binder too, which libbinder turns to where its own
# node is missing), where libbinder would end it with SIGABRT.
set(_no_node "${ZELK_BINDER_DEVICE}: No such file or directory")
if(ZELK_ANDROID_VERSION GREATER_EQUAL 11 AND NOT ZELK_BINDER_DEVICE STREQUAL "/dev/binder")
    string(APPEND _no_node "; nor /dev/binder, which libbinder turns to then: No such file or "
                           "directory")
endif()
zelk_on_host_test(host.conformance_no_driver 60 ${CMAKE_COMMAND}
                  -DPROGRAM=$<TARGET_FILE:zelksvc-conformance>
                  "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DARGS=--check|set-app-info"
                  "-DMESSAGE=cannot open the binder driver's node (${_no_node})"
                  -P "${_root}/tests/tools/ExpectUsageError.cmake")

# The VM runner's own checks, once per architecture: on the vendor shape's leg.
if(ZELK_BINDER_SHAPE STREQUAL "vendor" AND NOT ZELK_SANITIZE)
    zelk_on_host_test(host.vm_runner 900 bash "${_root}/tests/vm/vm_runner_test.sh"
                      --arch ${ZELK_ARCH})
    set_tests_properties(host.vm_runner PROPERTIES RESOURCE_LOCK binder_vm)
endif()

# The suite in the VM. The host's ctest cannot run in the Arm guest: there the guest runs a list
# of the programs, which the host writes first.
set(_suite sh "${CMAKE_CURRENT_SOURCE_DIR}/run-in-vm.sh")
set(_vm_timeout 1200)
if(CMAKE_CROSSCOMPILING)
    set(_list "${_build}/vm-tests.list")
    zelk_on_host_test(host.test_list 60 "${CMAKE_COMMAND}" -DBUILD=${_build} -DOUT=${_list}
                      -P "${CMAKE_CURRENT_SOURCE_DIR}/list-tests.cmake")
    set_tests_properties(host.test_list PROPERTIES FIXTURES_SETUP binder_test_list)
    list(APPEND _suite --tests "${_list}")
    set(_vm_timeout 1500)
endif()
if(ZELK_SANITIZE)
    # vm/run.sh passes only ZELK_* variables into the guest: the sanitizers' own go through env.
    # The suppressions path is quoted for the sanitizers' option parser, which splits at blanks.
    set(_suite env ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
               UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
               "LSAN_OPTIONS=suppressions='${_root}/platform/tests/lsan.supp'" ${_suite})
endif()
math(EXPR _ctest_timeout "${_vm_timeout} + 120")
zelk_on_host_test(host.vm_suite ${_ctest_timeout} ${_vm} --timeout ${_vm_timeout} -- ${_suite}
                  "${_build}")
set_tests_properties(host.vm_suite PROPERTIES RESOURCE_LOCK binder_vm
                     FIXTURES_SETUP binder_vm_suite)
if(CMAKE_CROSSCOMPILING)
    set_tests_properties(host.vm_suite PROPERTIES FIXTURES_REQUIRED binder_test_list)
endif()

