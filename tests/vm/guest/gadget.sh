# shellcheck shell=bash
# The kernel's USB printer gadget on the dummy host controller, through configfs; sourced by
# guest scripts. One gadget at a time.

GADGET=/sys/kernel/config/usb_gadget/tov
GADGET_FUNCTION="$GADGET/functions/printer.usb0"

# The build's USB vendor ID of our printers, as 0x1234.
gadget_vendor_id() {
    printf '0x%04x' "$(sed -n 's/.*kUsbVendorID = \(0x[0-9A-Fa-f]*\);.*/\1/p' "$VM_BUILD/generated/BuildConfig.h")"
}

# gadget_create VID PID PNP: a printer with one configuration, on the bus at once.
gadget_create() {
    mkdir -p "$GADGET" || return 1
    echo "$1" >"$GADGET/idVendor"
    echo "$2" >"$GADGET/idProduct"
    echo 0x0200 >"$GADGET/bcdUSB"
    mkdir -p "$GADGET/strings/0x409" "$GADGET/configs/c.1/strings/0x409" "$GADGET_FUNCTION"
    echo "Test printer" >"$GADGET/strings/0x409/product"
    echo "printer" >"$GADGET/configs/c.1/strings/0x409/configuration"
    echo 10 >"$GADGET_FUNCTION/q_len"
    gadget_set_pnp "$3"
    ln -s "$GADGET_FUNCTION" "$GADGET/configs/c.1/"
    gadget_bind
}

# The device ID text; two spare characters make up for the two that this kernel's reply drops.
gadget_set_pnp() { printf '%s  ' "$1" >"$GADGET_FUNCTION/pnp_string"; }
gadget_set_product() { echo "$1" >"$GADGET/idProduct"; }
gadget_bind() { echo dummy_udc.0 >"$GADGET/UDC"; }
gadget_unbind() { echo >"$GADGET/UDC"; }

gadget_remove() {
    [ -d "$GADGET" ] || return 0
    gadget_unbind 2>/dev/null
    rm -f "$GADGET/configs/c.1/printer.usb0"
    rmdir "$GADGET/configs/c.1/strings/0x409" "$GADGET/configs/c.1" "$GADGET_FUNCTION" \
        "$GADGET/strings/0x409" "$GADGET"
}

# The host side's sysfs folder of the device with the given IDs (1-1), empty when absent.
gadget_usb_device() {
    for device in /sys/bus/usb/devices/*; do
        [ -f "$device/idVendor" ] || continue
        if [ "0x$(cat "$device/idVendor")" = "$(printf '0x%04x' "$1")" ] &&
            [ "0x$(cat "$device/idProduct")" = "$(printf '0x%04x' "$2")" ]; then
            echo "$device"
            return 0
        fi
    done
}

# The product ID under which a device of the vendor is on the bus now (empty when none is).
gadget_product_id_now() {
    for device in /sys/bus/usb/devices/*; do
        [ -f "$device/idVendor" ] || continue
        if [ "0x$(cat "$device/idVendor")" = "$(printf '0x%04x' "$1")" ]; then
            echo "0x$(cat "$device/idProduct")"
            return 0
        fi
    done
}

# The driver bound to interface 0 of the device with the given IDs ("none" when unbound).
gadget_interface_driver() {
    device=$(gadget_usb_device "$1" "$2")
    [ -n "$device" ] || { echo absent; return; }
    interface="$device/$(basename "$device"):1.0"
    if [ -L "$interface/driver" ]; then
        basename "$(readlink "$interface/driver")"
    else
        echo none
    fi
}

# gadget_wait_driver VID PID DRIVER SECONDS: waits until the interface has that driver.
gadget_wait_driver() {
    tries=$(($4 * 10))
    while [ "$(gadget_interface_driver "$1" "$2")" != "$3" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# gadget_play SCENARIO RECORD LOG FACTOR: gadget-printer plays the scenario's printer on its
# clock sped up by FACTOR, keeping the printer's record in RECORD and its output in LOG, until
# gadget_play_stop. Once the printer is on the bus, GADGET_PLAYER is the player's process and
# GADGET_VID and GADGET_PID the printer's IDs; fails when it does not come up.
gadget_play() {
    "$VM_BUILD/tools/gadget-printer/gadget-printer" --clock-factor "$4" --record "$2" "$1" >"$3" 2>&1 &
    GADGET_PLAYER=$!
    for _ in $(seq 100); do
        grep -q ' on the bus as ' "$3" && break
        kill -0 "$GADGET_PLAYER" 2>/dev/null || break
        sleep 0.1
    done
    local ids
    ids=$(sed -n 's/^gadget-printer: .* on the bus as \(0x[0-9a-f]*:0x[0-9a-f]*\)$/\1/p' "$3")
    [ -n "$ids" ] || return 1
    # shellcheck disable=SC2034 # read by the scripts that source this file
    GADGET_VID=${ids%:*} GADGET_PID=${ids#*:}
}

# Ends the player, which then writes its report to its log.
gadget_play_stop() {
    kill -TERM "$GADGET_PLAYER"
    wait "$GADGET_PLAYER"
}
