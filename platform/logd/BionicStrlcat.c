// bionic's strlcat (from BSD), which glibc 2.36 lacks: appends src to the string in dst, a buffer
// of size bytes, always NUL-terminated when size > 0; returns the length it tried to make.

#include <string.h>

size_t strlcat(char* dst, const char* src, size_t size) {
    size_t dst_length = strnlen(dst, size);
    size_t src_length = strlen(src);
    if (dst_length == size) return size + src_length;
    size_t copied = src_length < size - dst_length - 1 ? src_length : size - dst_length - 1;
    memcpy(dst + dst_length, src, copied);
    dst[dst_length + copied] = '\0';
    return dst_length + src_length;
}
