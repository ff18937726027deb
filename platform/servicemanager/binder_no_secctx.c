/*
 * Builds cmds/servicemanager/binder.c with a context manager that asks the driver for no
 * security context of its callers.
 *
 * binder_become_context_manager() sets FLAT_BINDER_FLAG_TXN_SECURITY_CTX. The driver then has
 * the kernel's LSM name every caller, and where the LSM names none (Debian's kernel without
 * SELinux, as in the VM) it fails every transaction to servicemanager ("failed to get security
 * context"); the ioctl itself succeeds, so binder.c's own fallback never runs. The context would
 * only reach the permissive selinux stand-ins, which ignore it; without it servicemanager asks
 * them by pid instead (getpidcon), as it does on kernels that predate the flag.
 */

#include <linux/android/binder.h>

/* The flag is an enumerator in the kernel's header; from here on its name reads as no flag. */
#define FLAT_BINDER_FLAG_TXN_SECURITY_CTX 0

/* Found through this unit's own include path: cmds/servicemanager of the source tree. */
#include <binder.c>
