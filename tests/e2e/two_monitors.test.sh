#!/usr/bin/env bash
# Two monitors of different sizes need a real X server with RandR outputs
# (Xorg with the dummy video driver), in a session of their own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
QUORVELLE_MONITORS=dual exec "$here/../support/desktop-session" /usr/bin/python3 "$here/two_monitors_checks.py"
