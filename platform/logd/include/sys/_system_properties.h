// bionic's system property area, which liblog's and libcutils' device code read. Here it is
// SystemPropertiesFromFile.cpp: read-only, loaded once from a file of KEY=VALUE lines.
#pragma once

#include <stdint.h>
#include <sys/cdefs.h>

#define PROP_NAME_MAX 32
#define PROP_VALUE_MAX 92

__BEGIN_DECLS

typedef struct prop_info prop_info;

const prop_info* __system_property_find(const char* name);
int __system_property_read(const prop_info* pi, char* name, char* value);
void __system_property_read_callback(const prop_info* pi,
                                     void (*callback)(void* cookie, const char* name,
                                                      const char* value, uint32_t serial),
                                     void* cookie);
int __system_property_get(const char* name, char* value);
int __system_property_set(const char* name, const char* value);
uint32_t __system_property_serial(const prop_info* pi);
uint32_t __system_property_area_serial(void);
int __system_property_foreach(void (*propfn)(const prop_info* pi, void* cookie), void* cookie);

__END_DECLS
