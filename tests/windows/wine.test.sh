#!/usr/bin/env bash
# The cross-built Windows program under wine (Debian's wine64): the portable unit
# tests, the Windows services in this desktop session, and the screen capture in a
# session of its own with two monitors of different sizes. Skipped (77) when wine
# or the cross build (scripts/build-windows) is missing.
set -euo pipefail
root=$(pwd)
build="${QUORVELLE_WINDOWS_BUILD_DIR:-$root/build-windows}"
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ] || [ ! -f "$build/tests/windows_tests.exe" ]; then
  echo "skipped: needs wine64 and the cross build (scripts/build-windows)"
  exit 77
fi

# One prefix for every run, inside the build folder: creating it takes a minute.
# No Mono or Gecko: nothing here needs them, and wine would offer to download them.
export WINEPREFIX="$build/wine-prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
export QUORVELLE_WINE="$wine" QUORVELLE_WINDOWS_BUILD_DIR="$build"
# Every run has a deadline: a hang fails it and names the test it hung in.
export QUORVELLE_DEADLINE="$root/tests/windows/support/gtest-with-deadline"
# The prefix's server and desktop belong to one X display: they end before the
# next session and when the tests are done.
stop_wine() { /usr/lib/wine/wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
stop_wine

# A fresh prefix is made once, before any test's deadline starts.
if ! timeout --kill-after=10 300 "$wine" wineboot --init >/dev/null 2>&1; then
  echo "FAIL: wine could not set up its prefix in $WINEPREFIX"
  exit 1
fi
"$QUORVELLE_DEADLINE" 300 "portable unit tests" "$wine" "$build/tests/unit_tests.exe"
stop_wine

# Without the web view: no loader next to the program, then a loader that finds
# no runtime. Either way the start-up failure line and a failed exit.
expect_startup_failure() {
  local status=0 errors
  errors=$(timeout --kill-after=10 60 "$wine" "$1" 2>&1 >/dev/null) || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "TIMEOUT: $1 still running after 60s instead of failing to start"
    exit 1
  fi
  if [ "$status" -eq 0 ] || ! grep -q "^erro ao iniciar o Quorvelle Print: " <<<"$errors"; then
    echo "FAIL: $1 ended $status with: $errors"
    exit 1
  fi
  echo "start-up failure as expected: ${errors%%$'\n'*}"
}
export -f expect_startup_failure
"$root/tests/support/desktop-session" /bin/bash -c '
  wine=$QUORVELLE_WINE
  expect_startup_failure "$QUORVELLE_WINDOWS_BUILD_DIR/quorvelle-print.exe"
  expect_startup_failure "$QUORVELLE_WINDOWS_BUILD_DIR/tests/no-runtime/quorvelle-print.exe"'
stop_wine

# The services in a session of their own; the clipboard is read back from the X
# side right after the Windows side wrote it, while wine's desktop serves it.
"$root/tests/support/desktop-session" /bin/sh -c '
  tests=$QUORVELLE_WINDOWS_BUILD_DIR/tests/windows_tests.exe
  "$QUORVELLE_DEADLINE" 180 "Windows services" "$QUORVELLE_WINE" "$tests" --gtest_filter="-GdiCapture.*:Win32Clipboard.*" &&
  "$QUORVELLE_DEADLINE" 60 "Windows clipboard" "$QUORVELLE_WINE" "$tests" --gtest_filter="Win32Clipboard.*" &&
  /usr/bin/python3 tests/windows/clipboard_from_x.py'
stop_wine

# Wine reads the X server's monitors without asking it to look at its outputs
# again; until a client does, the second monitor the session set up is missing
# from what the server hands out, and wine sees one monitor. xrandr -q asks.
QUORVELLE_MONITORS=dual "$root/tests/support/desktop-session" /bin/sh -c '
  xrandr -q >/dev/null &&
  /usr/bin/python3 -c "import sys; sys.path.insert(0, \"tests/e2e\"); from support import desktop; desktop.paint_root_pattern(2304, 768)" &&
  "$QUORVELLE_DEADLINE" 60 "GDI capture" "$QUORVELLE_WINE" "$QUORVELLE_WINDOWS_BUILD_DIR/tests/windows_tests.exe" --gtest_filter="GdiCapture.*"'
stop_wine
