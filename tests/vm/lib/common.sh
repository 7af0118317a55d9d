# shellcheck shell=bash
# Shared helpers of the VM harness; sourced, never run.

vm_log() { printf 'vm: %s\n' "$*" >&2; }
vm_die() { printf 'vm: error: %s\n' "$*" >&2; exit 1; }

# Seconds since the epoch with a fraction, for the figures the harness prints.
vm_now() { date +%s.%N; }
vm_elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
