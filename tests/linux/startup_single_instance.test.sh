#!/usr/bin/env bash
# Start-up and end of the real program in the private desktop session: a login
# start stays hidden, a second launch ends at once with status 0 and brings the
# running instance's main window forward, the tray's "Sair" ends the program
# with status 0, and a start that cannot open the display fails with the
# program's message and an abort.
set -euo pipefail
binary=${QUORVELLE_BINARY:-build/quorvelle-print}
home=$(mktemp -d)
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
pid=
watcher=
cleanup() {
  for p in $pid $watcher; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits (up to 30 s) until the command succeeds.
wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
# The program's windows titled "Quorvelle Print" (the tray icon has another class).
main_windows() {
  for w in $(xdotool search --name '^Quorvelle Print$'); do
    xprop -id "$w" WM_CLASS | grep -q '"quorvelle-print"' && echo "$w"
  done
  true
}
main_window_shown() {
  for w in $(main_windows); do xwininfo -id "$w" | grep -q 'Map State: IsViewable' && return 0; done
  return 1
}
instance_running() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:app.quorvelle.print | grep -q 'boolean true'
}

# A panel to show the tray icon (and to click it).
tests/support/sni_watcher.py serve --ready-file "$home/watcher-ready" &
watcher=$!
wait_for test -f "$home/watcher-ready" || fail "the test watcher did not start"

# Without a settings file startHidden is true, so a login start shows nothing.
"$binary" --autostart &
pid=$!
tests/support/sni_watcher.py wait-item >/dev/null || fail "start-up never built the tray icon"
# The icon answers from the main loop, so once it has, the setup step is over.
tests/support/sni_watcher.py properties >/dev/null || fail "the tray icon does not answer"
main_window_shown && fail "a login start with startHidden showed the main window"

status=0
timeout 30 "$binary" || status=$?
[ "$status" -eq 0 ] || fail "the second launch ended with status $status"
kill -0 "$pid" || fail "the running instance ended"
wait_for main_window_shown || fail "the second launch did not bring the main window forward"
[ "$(main_windows | wc -l)" -eq 1 ] || fail "more than one main window"

tests/support/sni_watcher.py click Sair >/dev/null || fail "the tray menu has no Sair"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "Sair ended the program with status $status"

# A start that cannot reach the display (here: no DISPLAY; the bus name is free again).
status=0
errors=$(DISPLAY= timeout 30 "$binary" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 134 ] || fail "a failed start ended with status $status instead of an abort"
grep -q '^erro ao iniciar o Quorvelle Print: ' <<<"$errors" || fail "no start-up error message: $errors"
echo "ok"
