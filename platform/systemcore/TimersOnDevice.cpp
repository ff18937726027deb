// libutils' Timers.cpp with the device's systemTime(): each clock is the one asked for. The host
// variant reads the wall clock for all of them, so uptimeMillis() is milliseconds since 1970,
// which IServiceManager's getService() adds 5 s to in a `long`: on 32-bit Arm that overflows, and
// getService() never waits for a service that is not there yet.
//
// The source's own headers come first, so that __ANDROID__ reaches Timers.cpp's code alone.
#include <limits.h>
#include <time.h>
#include <utils/Timers.h>

#define __ANDROID__ 1
#include "Timers.cpp"
#undef __ANDROID__
