#!/usr/bin/env bash
# A capture cycle in a Wayland session of its own (headless sway, two outputs
# of scales 1 and 2, the desktop portal), started from the command line.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export QUORVELLE_BINARY=$(cd "$(dirname "${QUORVELLE_BINARY:-build/quorvelle-print}")" && pwd)/quorvelle-print
exec "$here/../support/wayland-session" /usr/bin/python3 "$here/capture_cycle_checks.py"
