#!/usr/bin/env bash
# Screenshots of the window program's windows, taken under Xvfb over the
# sample installation in examples/. Builds nothing.
# Usage: scripts/screenshots.sh BUILD_DIR OUTPUT_DIR
#   writes OUTPUT_DIR/screenshot-main.png, screenshot-help.png and screenshot-wyniki.png
#   (the results window of a run beside the main window)
# BUILD_DIR is a Linux build folder (app/kirsal), or a Windows release folder
# (kirsal.exe, as scripts/windows-ci.sh lays it out), whose program then runs
# under Wine, in a prefix of its own (made in some 5 seconds): another's
# desktop may be on another display.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUTPUT_DIR" >&2
  exit 2
fi
build=$1
mkdir -p "$2"
out=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
installation="$root/examples/instalacja"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

if [ -f "$build/kirsal.exe" ]; then
  windows=1
  "$root/scripts/deps.sh" xvfb xauth wine64
else
  windows=0
  [ -x "$build/app/kirsal" ] || { echo "no program at $build/app/kirsal (build it first)" >&2; exit 1; }
  "$root/scripts/deps.sh" xvfb xauth
fi
[ -d "$installation/Dynamic" ] || { echo "no sample installation at $installation" >&2; exit 1; }

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
# The program reads kirsal.ini from its own folder; a private lock folder
# keeps a running copy of the program from stopping this one.
mkdir -m 700 "$work/run"

if [ "$windows" = 1 ]; then
  cp -r "$build" "$work/program"
  printf '[sciezka_dostepu]\r\n%s\r\n' "$(windows_path "$installation")" | iconv -f UTF-8 -t WINDOWS-1250 \
    >"$work/program/kirsal.ini"
  wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
  server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  trap '"$server" -k 2>/dev/null || true; cleanup' EXIT
  # Wine hands the program no QT_* variable; Qt's messages go to stderr.
  # Wine's helpers keep its output open, so it goes to files, not a pipe.
  KIRSAL_SCREENSHOTS=$(windows_path "$out") WINEQT_FORCE_STDERR_LOGGING=1 \
    timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$wine" "$work/program/kirsal.exe" \
    </dev/null >"$work/out.log" 2>"$work/err.log" ||
    { tr -d '\r' <"$work/err.log" | grep -av fixme | tail -20 >&2; exit 1; }
else
  cp "$build/app/kirsal" "$work/kirsal"
  printf '[sciezka_dostepu]\r\n%s\r\n' "$installation" >"$work/kirsal.ini"
  XDG_RUNTIME_DIR="$work/run" KIRSAL_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb \
    timeout 60 xvfb-run -a -s "-screen 0 1280x800x24" "$work/kirsal"
fi

for f in screenshot-main.png screenshot-help.png screenshot-wyniki.png; do
  [ -s "$out/$f" ] || { echo "no $f written" >&2; exit 1; }
  echo "$out/$f"
done
