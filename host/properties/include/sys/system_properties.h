/*
 * The part of the system-properties header that cutils/properties.h relies on: the size limits.
 * glibc has no such header; the host keeps its properties in libbase's in-process store.
 */
#pragma once

// Longest property name, NUL included.
#define PROP_NAME_MAX 32
// Longest property value, NUL included.
#define PROP_VALUE_MAX 92
