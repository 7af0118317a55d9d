# shellcheck shell=bash
# Debian's own kernel, fetched once into the cache and cut down to what the guest loads; sourced.

# Modules the guest needs; their dependencies come from the package's modules.dep.
VM_MODULES="virtio_pci 9pnet_virtio 9p dummy_hcd usb_f_printer usblp"

# Sets VM_KERNEL_DIR (holding vmlinuz, lib/modules/<release>/ and load-order: one module path
# per line, dependencies first) and VM_KERNEL_RELEASE.
vm_prepare_kernel() {
    cache="$1"
    package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ { print $2; exit }')
    if [ -z "$package" ]; then
        [ "$(id -u)" -eq 0 ] && apt-get update -qq >/dev/null
        package=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ { print $2; exit }')
    fi
    if [ -z "$package" ]; then
        # No package lists (and not root): take whatever kernel an earlier run left.
        package=$(ls -1 "$cache" 2>/dev/null | sed -n 's/^\(linux-image-.*\)\.ready$/\1/p' | tail -n 1)
    fi
    [ -n "$package" ] || vm_die "cannot tell which package linux-image-amd64 depends on (apt-get update first)"
    VM_KERNEL_RELEASE=${package#linux-image-}
    VM_KERNEL_DIR="$cache/$package"
    [ -f "$cache/$package.ready" ] && return 0

    mkdir -p "$cache"
    rm -rf "$VM_KERNEL_DIR" "$cache/download"
    mkdir -p "$cache/download" "$VM_KERNEL_DIR"
    vm_log "fetching $package"
    (cd "$cache/download" && apt-get download "$package" >/dev/null 2>&1) ||
        vm_die "apt-get download $package failed"
    deb=$(ls "$cache"/download/*.deb)

    moddir="lib/modules/$VM_KERNEL_RELEASE"
    dpkg-deb --fsys-tarfile "$deb" |
        tar -x -C "$VM_KERNEL_DIR" --wildcards "./boot/vmlinuz-*" "./$moddir/kernel/*" "./$moddir/modules.*" ||
        vm_die "cannot unpack $deb"
    mv "$VM_KERNEL_DIR/boot/vmlinuz-$VM_KERNEL_RELEASE" "$VM_KERNEL_DIR/vmlinuz"
    rmdir "$VM_KERNEL_DIR/boot"
    depmod -b "$VM_KERNEL_DIR" "$VM_KERNEL_RELEASE" || vm_die "depmod failed"

    # modules.dep lists a module's dependencies so that loading them from last to first works.
    : >"$VM_KERNEL_DIR/load-order"
    for module in $VM_MODULES; do
        line=$(grep -E "/$module\.ko:" "$VM_KERNEL_DIR/$moddir/modules.dep") ||
            vm_die "module $module is not in $package"
        for path in $(printf '%s\n' "${line#*:}" | tr ' ' '\n' | sed '/^$/d' | tac) "${line%%:*}"; do
            grep -qx "$path" "$VM_KERNEL_DIR/load-order" || printf '%s\n' "$path" >>"$VM_KERNEL_DIR/load-order"
        done
    done
    # Keep only what the guest loads; the whole tree is hundreds of megabytes.
    keep="$cache/keep.$$"
    mkdir -p "$keep"
    while read -r path; do
        mkdir -p "$keep/$(dirname "$path")"
        mv "$VM_KERNEL_DIR/$moddir/$path" "$keep/$path"
    done <"$VM_KERNEL_DIR/load-order"
    rm -rf "$VM_KERNEL_DIR/$moddir/kernel"
    mv "$keep/kernel" "$VM_KERNEL_DIR/$moddir/kernel"
    rmdir "$keep"
    rm -rf "$cache/download"
    touch "$cache/$package.ready"
    vm_log "kernel $VM_KERNEL_RELEASE cached in $VM_KERNEL_DIR"
}
