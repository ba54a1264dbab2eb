#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack into a scratch folder,
# its metadata (name, version, dependencies worked out from the binaries), its
# files (program, page extension, menu entry, metainfo, an icon per size whose
# pixels match its folder), both validators, and the unpacked tree run in the
# private desktop session through its menu entry: the tray item comes up, the
# pages' web process loads the extension from the unpacked tree, and the
# login-start entry names the unpacked program. Nothing is installed into the
# system.
set -euo pipefail
build=${QUORVELLE_BUILD_DIR:-build}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
pid=
watcher=
# The program is started by gio, so it is not this script's child: it has
# ended once its process is gone or left as a zombie.
ended() { ! [ -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat"; }
cleanup() {
  for p in $pid $watcher; do kill "$p" 2>/dev/null && for _ in $(seq 100); do ended "$p" && break; sleep 0.1; done; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/quorvelle-print_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in ${debs[*]}"
deb=${debs[0]}

# Metadata.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvelle-print ] || fail "package name $(field Package)"
version=$(sed -n 's/.*kVersion = "\(.*\)";/\1/p' "$build/generated/host/product.hpp")
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), program $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
for library in libwebkit2gtk-4.1-0 libgtk-3-0 libspng0 libdbusmenu-glib4 libc6; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Files.
root=$work/root
dpkg-deb -x "$deb" "$root"
id=app.quorvelle.print
share=$root/usr/share
for file in usr/bin/quorvelle-print usr/lib/quorvelle-print/page-extensions/libquorvelle-page-extension.so \
            usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/$id.svg; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
[ -x "$root/usr/bin/quorvelle-print" ] || fail "the program is not executable"
unexpected=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' \
  | grep -v '^\./usr/\(bin/quorvelle-print$\|lib/quorvelle-print/\|share/\(applications\|metainfo\|icons/hicolor\)/\)' || true)
[ -z "$unexpected" ] || fail "files outside the program's places: $unexpected"
icons=0
for png in "$share"/icons/hicolor/*/apps/$id.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  actual=$(file -b "$png" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
  [ "$size" = "$actual" ] || fail "$png is $actual in the $size folder"
  icons=$((icons + 1))
done
[ "$icons" -ge 4 ] || fail "only $icons bitmap icon sizes"

desktop-file-validate "$share/applications/$id.desktop" || fail "the menu entry does not validate"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" \
  || fail "the metainfo does not name the menu entry"
grep -q "^Icon=$id$" "$share/applications/$id.desktop" || fail "the menu entry's icon is not $id"

[ "$("$root/usr/bin/quorvelle-print" --version)" = "Quorvelle Print $version" ] \
  || fail "the unpacked program's --version: $("$root/usr/bin/quorvelle-print" --version 2>&1)"

# The unpacked tree, started as the menu starts it, with its own home folders
# and login start switched on.
home=$work/home
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
mkdir -p "$XDG_CONFIG_HOME/$id" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
echo '{"hotkey":null,"launchAtLogin":true,"startHidden":true}' >"$XDG_CONFIG_HOME/$id/settings.json"
sni=tests/support/sni_watcher.py
$sni serve --ready-file "$work/watcher-ready" &
watcher=$!
wait_for test -f "$work/watcher-ready" || fail "the test watcher did not start"

PATH=$root/usr/bin:$PATH gio launch "$share/applications/$id.desktop" || fail "the menu entry did not launch"
$sni wait-item >/dev/null || fail "the unpacked program never built its tray icon"
pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:$id | awk '/uint32/ {print $2}')
[ -n "$pid" ] || fail "no process owns $id"
[ "$(readlink "/proc/$pid/exe")" = "$root/usr/bin/quorvelle-print" ] || fail "the running program is $(readlink "/proc/$pid/exe")"

descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do echo "$child"; descendants "$child"; done
}
extension_loaded() {
  local child
  for child in $(descendants "$pid"); do
    grep -qF "$root/usr/lib/quorvelle-print/page-extensions/libquorvelle-page-extension.so" \
      "/proc/$child/maps" 2>/dev/null && return 0
  done
  return 1
}
wait_for extension_loaded || fail "no web process loaded the unpacked page extension"
entry=$XDG_CONFIG_HOME/autostart/$id.desktop
wait_for test -f "$entry" || fail "no login-start entry"
grep -qxF "Exec=$root/usr/bin/quorvelle-print --autostart" "$entry" || fail "the login-start entry: $(cat "$entry")"

$sni click Sair >/dev/null || fail "the tray menu has no Sair"
wait_for ended "$pid" || fail "Sair did not end the program"
pid=
echo "ok"
