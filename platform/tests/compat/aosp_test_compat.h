// Force-included into the AOSP binder test suites built here (see platform/README.md).
//
// The suites were written for bionic, whose headers bring in a few headers and names that
// glibc's do not. Each line below supplies one of them.
#pragma once

// binderDriverInterfaceTest.cpp calls ioctl without including <sys/ioctl.h>.
#include <sys/ioctl.h>

// binderSafeInterfaceTest.cpp calls getrlimit without including <sys/resource.h>.
#include <sys/resource.h>

// bionic defines PAGE_SIZE (<limits.h>); binderLibTest.cpp checks the driver's buffers against
// it. glibc leaves it to the running kernel, so it is asked for.
#include <unistd.h>
#ifndef PAGE_SIZE
#define PAGE_SIZE ((unsigned long)sysconf(_SC_PAGESIZE))
#endif
