#!/usr/bin/env bash
# Screenshots of the window program's two windows, taken under Xvfb over the
# sample installation in examples/. Builds nothing.
# Usage: scripts/screenshots.sh BUILD_DIR OUTPUT_DIR
#   writes OUTPUT_DIR/screenshot-main.png, screenshot-help.png and screenshot-wyniki.png
#   (the results window of a run beside the main window)
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUTPUT_DIR" >&2
  exit 2
fi
build=$1
mkdir -p "$2"
out=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$build/app/kirsal"
installation="$root/examples/instalacja"

[ -x "$exe" ] || { echo "no program at $exe (build it first)" >&2; exit 1; }
[ -d "$installation/Dynamic" ] || { echo "no sample installation at $installation" >&2; exit 1; }
"$root/scripts/deps.sh" xvfb xauth

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program reads kirsal.ini from its own folder; a private lock folder
# keeps a running copy of the program from stopping this one.
cp "$exe" "$work/kirsal"
printf '[sciezka_dostepu]\r\n%s\r\n' "$installation" >"$work/kirsal.ini"
mkdir -m 700 "$work/run"

XDG_RUNTIME_DIR="$work/run" KIRSAL_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb \
  timeout 60 xvfb-run -a -s "-screen 0 1280x800x24" "$work/kirsal"

for f in screenshot-main.png screenshot-help.png screenshot-wyniki.png; do
  [ -s "$out/$f" ] || { echo "no $f written" >&2; exit 1; }
  echo "$out/$f"
done
