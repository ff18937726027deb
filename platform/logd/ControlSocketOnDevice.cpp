// Builds libcutils' sockets_unix.cpp with its device android_get_control_socket(), which finds
// a socket that init made for a service in ANDROID_SOCKET_<name>. Off Android the function
// always answers -1, and logd then makes its sockets itself; with this unit it takes the ones
// its starter hands over, as on a device. The headers come first, without __ANDROID__ (their
// include guards keep them from being read again), so that only the source's own lines see it.

#include <cutils/sockets.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include "android_get_control_env.h"

#ifdef __ANDROID__
#error "__ANDROID__ must not be defined for the platform headers (see above)"
#endif
#define __ANDROID__ 1
// Found through this unit's own include path: libcutils' folder of the source tree.
#include <sockets_unix.cpp>
