# shellcheck shell=bash
# What a run consists of: the entries named on the command line, staged for the guest, and
# the report afterwards; sourced.

# Seconds the guest allows one entry of each kind, and the whole run on top of them.
VM_LIMIT_PROBE=90
VM_LIMIT_LINK=180
VM_LIMIT_BENCH=600
VM_LIMIT_SCENARIO=300
VM_LIMIT_BOOT=60

# vm_default_entries HERE ARRAY_NAME: the probe, the link checks, every committed scenario and
# every committed run of the command line.
vm_default_entries() {
    local -n list="$2"
    list=(probe link)
    for file in "$1"/scenarios/*.json; do
        [ -f "$file" ] && list+=("$(basename "$file" .json)")
    done
    for file in "$1"/cli/*.json; do
        [ -f "$file" ] && list+=("cli/$(basename "$file" .json)")
    done
}

# vm_stage_entries HERE DIR ENTRY...: DIR/list holds "kind name" per line, and a scenario's
# file is copied to DIR/name.json, so that files from anywhere reach the guest. "cli/NAME" is
# the command line's run tests/vm/cli/NAME.json, named cli-NAME.
vm_stage_entries() {
    local here="$1" dir="$2" entry name file kind
    shift 2
    : >"$dir/list"
    for entry in "$@"; do
        kind=scenario
        case "$entry" in
        probe | link | bench) echo "$entry $entry" >>"$dir/list"; continue ;;
        cli/*) kind=cli file="$here/cli/${entry#cli/}.json" ;;
        */* | *.json) file="$entry" ;;
        *) file="$here/scenarios/$entry.json" ;;
        esac
        [ -f "$file" ] || vm_die "no $kind $entry (looked for $file)"
        name=$(basename "$file" .json)
        [ "$kind" = cli ] && name="cli-$name"
        grep -q " $name\$" "$dir/list" && vm_die "two entries are named $name"
        cp "$file" "$dir/$name.json"
        echo "$kind $name" >>"$dir/list"
    done
}

# vm_build_project REPO DIR: builds what the staged entries run, in the default preset.
vm_build_project() {
    local repo="$1" targets="vm-usbtool gadget-printer"
    grep -qE "^(scenario|bench) " "$2/list" && targets="$targets wizard-driver"
    grep -q "^cli " "$2/list" && targets="$targets printer-firmware-updater-cli vm-scenario-data"
    grep -qE "^bench " "$2/list" && targets="$targets usb-stage-bench"
    if [ ! -f "$repo/build/default/build.ninja" ]; then
        (cd "$repo" && cmake --preset default >/dev/null) || vm_die "cmake --preset default failed"
    fi
    vm_log "building $targets"
    # shellcheck disable=SC2086 # one word per target
    (cd "$repo" && cmake --build --preset default -j2 --target $targets >"$2/build.log" 2>&1) ||
        { tail -n 20 "$2/build.log" >&2; vm_die "the build failed (whole log: $2/build.log)"; }
}

# vm_time_limit DIR: seconds for the whole guest run.
vm_time_limit() {
    awk -v boot="$VM_LIMIT_BOOT" -v probe="$VM_LIMIT_PROBE" -v link="$VM_LIMIT_LINK" \
        -v bench="$VM_LIMIT_BENCH" -v scenario="$VM_LIMIT_SCENARIO" '
        { total += ($1 == "probe" ? probe : $1 == "link" ? link : $1 == "bench" ? bench : scenario) }
        END { print boot + total }' "$1/list"
}

# vm_report OUT GUEST_STATUS: one line per entry and the closing count; fails unless all passed.
vm_report() {
    local out="$1" guest="$2" passed=0 failed=0 kind name result
    while read -r kind name; do
        result=$(awk -v n="$name" '$1 == n { print $2 " (" $3 " s)" }' "$out/results" 2>/dev/null)
        [ -n "$result" ] || result="not run"
        case "$result" in passed*) passed=$((passed + 1)) ;; *) failed=$((failed + 1)) ;; esac
        printf '  %-9s %-32s %s\n' "$kind" "$name" "$result"
        [ -f "$out/$name/figures" ] && sed 's/^/            /' "$out/$name/figures"
    done <"$out/entries/list"
    case "$guest" in
    0 | 1) ;;
    124) vm_log "the guest was stopped by the time limit; last console lines:"; tail -n 15 "$out/console.log" >&2 ;;
    *) vm_log "the guest ended without finishing its job; last console lines:"; tail -n 15 "$out/console.log" >&2 ;;
    esac
    sed -n 's/^guest: up after \(.*\)$/vm: the guest was up after \1 of its own clock/p' "$out/console.log" >&2
    vm_log "transcripts and logs in $out"
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ] && [ "$guest" -eq 0 ]
}
