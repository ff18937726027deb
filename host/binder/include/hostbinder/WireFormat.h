/*
 * Constants of the Parcel wire layout that the host libbinder writes, for code and tests that
 * need to build or check raw parcel bytes.
 */
#pragma once

#include <stdint.h>

namespace android {
namespace host {

// First word of an interface token: the caller's strict-mode policy ORed with the
// "penalty gather" bit (1 << 31, its value since API 28). The host has no per-thread policy, so
// every token carries the bit alone, which is what a device thread with no policy writes.
constexpr int32_t kStrictModeHeader = static_cast<int32_t>(0x80000000u);

// Second word of an interface token: the work-source uid, unset
// (IPCThreadState::kUnsetWorkSource).
constexpr int32_t kUnsetWorkSource = -1;

// A String16 length word of -1 marks a null string.
constexpr int32_t kNullStringLength = -1;

}  // namespace host
}  // namespace android
