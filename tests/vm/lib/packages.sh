# shellcheck shell=bash
# Debian packages that the harness runs on the host; sourced.

VM_PACKAGES="qemu-system-x86 busybox-static cpio kmod"

vm_ensure_packages() {
    missing=""
    for package in $VM_PACKAGES; do
        if ! dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing="$missing $package"
        fi
    done
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        vm_die "missing packages; run first: sudo apt-get install -y$missing"
    fi
    vm_log "installing$missing"
    apt-get update -qq >/dev/null
    # shellcheck disable=SC2086 # one word per package
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null ||
        vm_die "apt-get install$missing failed"
}
