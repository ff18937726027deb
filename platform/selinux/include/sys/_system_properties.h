/*
 * bionic's private system-properties header, which libselinux's android_common.h includes. The
 * vendor sources use nothing of it beyond the public header, which the host layer provides.
 */
#pragma once

#include <sys/system_properties.h>
