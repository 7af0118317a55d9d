# shellcheck shell=bash
# The guest's initramfs: static busybox, the modules in load order, and the init script; sourced.

# vm_build_initramfs KERNEL_DIR RELEASE INIT OUTPUT
vm_build_initramfs() {
    kernel_dir="$1" release="$2" init="$3" output="$4"
    busybox=/bin/busybox # from busybox-static: the initramfs has no libraries
    [ -x "$busybox" ] || vm_die "no $busybox (install busybox-static)"

    root=$(mktemp -d)
    mkdir -p "$root/bin" "$root/proc" "$root/sys" "$root/dev" "$root/lib/modules/$release"
    cp "$busybox" "$root/bin/busybox"
    cp "$init" "$root/init"
    chmod 755 "$root/init"
    cp "$kernel_dir/load-order" "$root/load-order"
    while read -r module; do
        mkdir -p "$root/lib/modules/$release/$(dirname "$module")"
        cp "$kernel_dir/lib/modules/$release/$module" "$root/lib/modules/$release/$module"
    done <"$kernel_dir/load-order"
    (cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$output" ||
        vm_die "cannot write the initramfs $output"
    rm -rf "$root"
}
