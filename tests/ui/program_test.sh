#!/usr/bin/env bash
# The window program as launched: a second instance ends at once and
# silently; the first reads kirsal.ini from its own folder, shows both
# windows, runs one analysis for the screenshots and ends when its main
# window closes.
# Usage: program_test.sh KIRSAL_EXE FIXTURE_INSTALLATION
set -u
exe=$1
installation=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
uid=$(id -u)

# Second instance: the lock is held, so it must not even try to reach a display.
flock -n "$XDG_RUNTIME_DIR/kirsal-$uid.lock" \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$exe" >"$work/out" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "second instance exit code $rc"
[ ! -s "$work/out" ] || fail "second instance printed: $(cat "$work/out")"

# First instance, from a folder of its own with the configuration beside it.
mkdir "$work/program" "$work/shots"
cp "$exe" "$work/program/kirsal"
printf '[sciezka_dostepu]\r\n%s\r\n' "$installation" >"$work/program/kirsal.ini"
QT_QPA_PLATFORM=offscreen KIRSAL_SCREENSHOTS="$work/shots" timeout 30 "$work/program/kirsal"
rc=$?
[ "$rc" -eq 0 ] || fail "program exit code $rc"
for f in screenshot-main.png screenshot-help.png screenshot-wyniki.png; do
  [ -s "$work/shots/$f" ] || fail "no $f"
done
# The screenshots' run wrote its result beside the program.
expected=$(printf 'Plik: %s/Dynamic/grupa/lok1/lok1.mmd Brak definicji głównego modelu lub brak pliku t3d z głównym modelem.\r' \
  "$installation" | iconv -f UTF-8 -t CP1250)
[ "$(cat "$work/program/wynik.txt")" = "$expected" ] || fail "wynik.txt: $(cat "$work/program/wynik.txt")"
echo "OK"
