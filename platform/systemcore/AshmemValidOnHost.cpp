// ashmem_valid() for libcutils' host variant, which Android 10 builds without it: its only caller
// there would be libbinder's Parcel, which Android 10 builds for devices alone. It answers as the
// host's ashmem_get_size_region() decides what a region is (ashmem-host.cpp): an unlinked regular
// file, which is what the host's ashmem_create_region() makes.

#include <cutils/ashmem.h>
#include <sys/stat.h>

int ashmem_valid(int fd) {
    struct stat buf;
    return fstat(fd, &buf) == 0 && buf.st_nlink == 0 && S_ISREG(buf.st_mode);
}
