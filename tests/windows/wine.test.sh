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
# The prefix's server and desktop belong to one X display: they end before the
# next session and when the tests are done.
stop_wine() { /usr/lib/wine/wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
stop_wine

"$wine" "$build/tests/unit_tests.exe" --gtest_brief=1
stop_wine

# Without the web view: no loader next to the program, then a loader that finds
# no runtime. Either way the start-up failure line and a failed exit.
expect_startup_failure() {
  local status=0 errors
  errors=$("$wine" "$1" 2>&1 >/dev/null) || status=$?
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
  "$QUORVELLE_WINE" "$tests" --gtest_brief=1 --gtest_filter="-GdiCapture.*:Win32Clipboard.*" &&
  "$QUORVELLE_WINE" "$tests" --gtest_brief=1 --gtest_filter="Win32Clipboard.*" &&
  /usr/bin/python3 tests/windows/clipboard_from_x.py'
stop_wine

QUORVELLE_MONITORS=dual "$root/tests/support/desktop-session" /bin/sh -c '
  /usr/bin/python3 -c "import sys; sys.path.insert(0, \"tests/e2e\"); from support import desktop; desktop.paint_root_pattern(2304, 768)" &&
  "$QUORVELLE_WINE" "$QUORVELLE_WINDOWS_BUILD_DIR/tests/windows_tests.exe" --gtest_brief=1 --gtest_filter="GdiCapture.*"'
stop_wine
