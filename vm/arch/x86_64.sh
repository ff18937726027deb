# shellcheck shell=bash
# shellcheck disable=SC2034,SC2054 # names read by vm/fetch.sh and vm/run.sh; qemu options
# Everything that differs between guest architectures, for vm/fetch.sh and vm/run.sh.
# A new architecture is a new file beside this one that sets the same names.

# Debian side: the kernel metapackage whose dependency names the current kernel package.
VM_DEB_ARCH=amd64
VM_KERNEL_META=linux-image-amd64

# Modules the guest needs; their dependencies come from each module's .modinfo.
VM_MODULES=(virtio_pci 9pnet_virtio 9p overlay binder_linux)
declare -gA VM_MODULE_PARAMS=([binder_linux]="devices=binder,vndbinder,hwbinder")

# Static busybox for the initramfs (the host's own: same architecture).
vm_busybox() { echo /bin/busybox; }

# How the guest ends the VM once its status is written: isa-debug-exit ends qemu at once.
VM_EXIT_METHOD=isa-debug-exit

# The guest shell that runs the command: the host's own, since host programs run as they are.
VM_GUEST_SHELL=/bin/sh

# The device that carries a 9p share.
VM_9P_DEVICE=virtio-9p-pci

# Kernel file in the cache, made from the package's vmlinuz. The uncompressed vmlinux boots
# through its PVH entry in about half the time of the bzImage.
VM_KERNEL_FILE=vmlinux
vm_make_kernel() { # VMLINUZ DEST
    vm_extract_vmlinux "$1" "$2"
}

# qemu binary and machine flags; KERNEL, INITRD and APPEND are filled in by the caller.
# KVM is not used: on these machines it never finishes booting this kernel.
vm_qemu_command() { # KERNEL INITRD APPEND CPUS MEMORY_MB -> QEMU_CMD array
    QEMU_CMD=(qemu-system-x86_64 -accel tcg -cpu max -M pc -smp "$4" -m "$5"
              -kernel "$1" -initrd "$2" -append "console=ttyS0 $3"
              -device isa-debug-exit,iobase=0xf4,iosize=0x04)
}
