// The binder driver's answers to ProcessState's constructor, for a process with no driver. Each
// version's ProcessStateInProcess.cpp includes this after the source's own headers (which name
// the requests) and points the source's ioctl() at it.
#pragma once

#include <errno.h>
#include <stdarg.h>

namespace {

// The requests the constructor makes succeed as a driver of the current protocol would answer
// them: the protocol version, the thread limit and oneway spam detection (Android 14's
// constructor asks for it; Android 10's never does). Every other request (becoming context
// manager, node debug info) fails as an unknown request does.
int ioctlInProcess(int /*fd*/, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    switch (request) {
        case BINDER_VERSION:
            static_cast<binder_version*>(arg)->protocol_version = BINDER_CURRENT_PROTOCOL_VERSION;
            return 0;
        case BINDER_SET_MAX_THREADS:
#ifdef BINDER_ENABLE_ONEWAY_SPAM_DETECTION
        case BINDER_ENABLE_ONEWAY_SPAM_DETECTION:
#endif
            return 0;
        default:
            errno = EINVAL;
            return -1;
    }
}

}  // namespace
