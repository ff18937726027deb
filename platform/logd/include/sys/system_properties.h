// bionic's public property header: the same declarations as <sys/_system_properties.h> here.
#pragma once
#include <sys/_system_properties.h>
