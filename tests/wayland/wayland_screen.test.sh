#!/usr/bin/env bash
# The Wayland screen service's ways of capturing (the compositor's screen copy,
# the desktop portal) in a headless sway session of its own.
set -euo pipefail
build=${QUORVELLE_BUILD_DIR:-build}
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../support/wayland-session" "$build/tests/linux_tests" --gtest_filter='WaylandScreen.*'
