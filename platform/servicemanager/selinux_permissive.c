/*
 * Permissive stand-ins for the libselinux calls servicemanager makes.
 *
 * Where servicemanager runs here (a Linux VM or machine with the binder driver), there is no
 * SELinux policy: the stock calls would fail, and servicemanager then aborts (no label handle, no
 * context of its own) or denies every name (no service_contexts). These answer as a permissive
 * device would: every service has a label and every check is allowed. The uid checks that do not
 * depend on SELinux (apps may not register services) stay in servicemanager itself.
 */

#define LOG_TAG "selinux"

#include <selinux/android.h>
#include <selinux/avc.h>

#include <log/log.h>

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

/* The context every caller, servicemanager itself and every service name are given. */
static const char kContext[] = "u:r:permissive:s0";

/* One handle stands for the service_contexts file; it is never looked into. */
struct selabel_handle {
    int unused;
};
static struct selabel_handle gServiceContexts;

static int duplicate_context(char** con) {
    *con = strdup(kContext);
    return *con != NULL ? 0 : -1;
}

void selinux_set_callback(int type, union selinux_callback cb) {
    /* Nothing here calls back: there is no audit or policy to report on. */
    (void)type;
    (void)cb;
}

static int log_to_liblog(const char* fmt, va_list args) {
    return __android_log_vprint(ANDROID_LOG_INFO, LOG_TAG, fmt, args);
}

int selinux_log_callback(int type, const char* fmt, ...) {
    (void)type;
    va_list args;
    va_start(args, fmt);
    const int result = log_to_liblog(fmt, args);
    va_end(args);
    return result;
}

int selinux_vendor_log_callback(int type, const char* fmt, ...) {
    (void)type;
    va_list args;
    va_start(args, fmt);
    const int result = log_to_liblog(fmt, args);
    va_end(args);
    return result;
}

struct selabel_handle* selinux_android_service_context_handle(void) {
    return &gServiceContexts;
}

struct selabel_handle* selinux_android_vendor_service_context_handle(void) {
    return &gServiceContexts;
}

int selabel_lookup(struct selabel_handle* handle, char** con, const char* key, int type) {
    (void)handle;
    (void)key;
    (void)type;
    return duplicate_context(con);
}

void selabel_close(struct selabel_handle* handle) {
    (void)handle;
}

int selinux_status_open(int fallback) {
    (void)fallback;
    return 0;
}

int selinux_status_updated(void) {
    /* The policy never changes, so the handle is never reloaded. */
    return 0;
}

int getcon(char** con) {
    return duplicate_context(con);
}

int getpidcon(pid_t pid, char** con) {
    (void)pid;
    return duplicate_context(con);
}

void freecon(char* con) {
    free(con);
}

int selinux_check_access(const char* scon, const char* tcon, const char* tclass,
                         const char* perm, void* auditdata) {
    (void)scon;
    (void)tcon;
    (void)tclass;
    (void)perm;
    (void)auditdata;
    return 0;
}
