#!/usr/bin/env bash
# The save dialog on a screen only 768 pixels high, in a session of its own,
# after it was last left larger than that (GTK remembers the size it had).
# No window manager trims it to the screen, as some (xfwm4) do not.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config" GSETTINGS_BACKEND=keyfile
gsettings set org.gtk.Settings.FileChooser window-size '(1000, 1000)'
QUORVELLE_SCREEN=1024x768x24 QUORVELLE_WM=none "$here/../support/desktop-session" \
  "${QUORVELLE_BUILD_DIR:-build}/tests/linux_tests" --gtest_filter='SaveDialog.FitsTheScreenItOpensOn'
