/* Stand-in: every libselinux name servicemanager uses is declared in selinux/selinux.h. */
#pragma once
#include <selinux/selinux.h>
