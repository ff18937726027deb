# shellcheck shell=bash
# shellcheck disable=SC2034,SC2054 # names read by vm/fetch.sh and vm/run.sh; qemu options
# The 32-bit Arm guest (the device's architecture): Debian's armmp-lpae kernel on qemu's "virt"
# machine. The host's programs are x86-64, so the guest runs the armhf busybox and Arm programs
# only.

VM_DEB_ARCH=armhf
VM_KERNEL_META=linux-image-armmp-lpae

# virtio_mmio carries the 9p devices of the virt machine.
VM_MODULES=(virtio_mmio 9pnet_virtio 9p overlay binder_linux)
declare -gA VM_MODULE_PARAMS=([binder_linux]="devices=binder,vndbinder,hwbinder")

# Debian's armhf packages that the guest needs beside the kernel, each with the files vm/fetch.sh
# keeps from it (into the kernel cache, under the file's base name): a static busybox for the
# initramfs and the guest's shell.
VM_EXTRA_PACKAGES=(busybox-static:bin/busybox)
vm_busybox() { echo "$KERNEL_DIR/busybox"; }

# No isa-debug-exit on Arm: poweroff ends qemu, and the status file alone tells the outcome.
VM_EXIT_METHOD=poweroff

# The host's /bin/sh is x86-64: the guest's shell is the armhf busybox, whose applets come first
# on the command's PATH, and which stands in for /bin/sh in the overlay.
VM_GUEST_SHELL="/.vm-init/busybox sh"
VM_GUEST_PATH=/.vm-init/bin
VM_GUEST_BIN_SH=1

VM_DEFAULT_CPUS=1

VM_9P_DEVICE=virtio-9p-device

# The compressed zImage, as packaged: qemu's loader gives no console with a raw Image.
VM_KERNEL_FILE=vmlinuz
vm_make_kernel() { # VMLINUZ DEST
    cp "$1" "$2"
}

# One CPU: with two, TCG boots slower and loads each module up to three times slower.
vm_qemu_command() { # KERNEL INITRD APPEND CPUS MEMORY_MB -> QEMU_CMD array
    QEMU_CMD=(qemu-system-arm -M virt -cpu cortex-a15 -accel tcg,thread=multi -smp "$4" -m "$5"
              -kernel "$1" -initrd "$2" -append "console=ttyAMA0 $3")
}
