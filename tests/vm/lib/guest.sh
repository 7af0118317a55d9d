# shellcheck shell=bash
# Boots the guest on Debian's kernel with the host's root shared read-only; sourced.

# vm_boot KERNEL_DIR INITRAMFS REPO OUT LIMIT_SECONDS
# Runs OUT/job in the guest (see guest/init) and returns its exit status; 124 when the guest
# was stopped by the time limit, 125 when it ended without the job's status. VM_ICOUNT, when
# set, is QEMU's -icount setting: the guest's clock then counts its instructions.
vm_boot() {
    kernel_dir="$1" initramfs="$2" repo="$3" out="$4" limit="$5"
    rm -f "$out/job.status"
    # TCG: with KVM this kernel hangs at boot on these machines. One CPU, so the host keeps a core.
    timeout -k 10 "$limit" qemu-system-x86_64 \
        -accel tcg -cpu max -smp 1 -m 1024 ${VM_ICOUNT:+-icount "$VM_ICOUNT"} \
        -nodefaults -display none -serial stdio -no-reboot \
        -kernel "$kernel_dir/vmlinuz" -initrd "$initramfs" \
        -append "console=ttyS0 edd=off panic=-1 quiet vm_repo=$repo vm_out=$out" \
        -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
        -virtfs "local,path=$out,mount_tag=out,security_model=none,multidevs=remap" \
        </dev/null >"$out/console.log" 2>&1
    qemu_status=$?
    if [ "$qemu_status" -eq 124 ] || [ "$qemu_status" -eq 137 ]; then
        return 124
    fi
    [ -f "$out/job.status" ] || return 125
    return "$(cat "$out/job.status")"
}
