// Stand-in for libprocessgroup's header, which Debian does not package.
//
// cutils/sched_policy.h only forwards to it, and libbinder includes that header without calling
// any of the scheduling-policy functions, so an empty header is all it needs.
#pragma once
