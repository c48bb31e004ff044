#!/usr/bin/env bash
# The release zip as a Windows user meets it, under Wine on an X display:
# - unzipped into a folder whose path has spaces and Polish letters, it holds
#   exactly the files below, and every DLL in it is one that a program in it
#   imports;
# - kirsal-cli.exe reads the example kirsal.ini beside it;
# - on each installation (the sample, and a case with Polish letters in its
#   paths, copied below a folder with Polish letters too) kirsal.exe starts, a
#   second kirsal.exe ends at once, Alt+A starts "Analiza", the results window
#   opens, and the result file is byte for byte the one kirsal-cli.exe from
#   the same folder writes; the window then closes with exit status 0.
#
#   release_test.sh ZIP WORK_DIR
#
# Needs DISPLAY, WINE_BIN and WINEPREFIX (a prefix made already), xdotool,
# unzip and MinGW's objdump. Nothing but the unzipped folder is on Wine's
# DLL path.
set -u
zip=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=$root/scripts/wine-run.sh
unset WINEPATH
fail() {
  echo "FAIL: $*"
  exit 1
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$work"
folder="$work/Moje programy ąę/Łódź i okolice"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder" || fail "unzip"
program="$folder/kirsal"

# --- What the folder holds ---------------------------------------------------
expected_files='CZYTAJ.txt
Qt6Core.dll
Qt6Gui.dll
Qt6Widgets.dll
kirsal-cli.exe
kirsal.exe
kirsal.ini
libgcc_s_seh-1.dll
libstdc++-6.dll
libwinpthread-1.dll
platforms/qwindows.dll
styles/qwindowsvistastyle.dll
translations/qtbase_pl.qm'
files=$(cd "$program" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$files" = "$expected_files" ] || fail "the folder holds:
$files"

# A DLL at the top is there because something in the folder imports it.
imports=$(cd "$program" && for f in $(find . -name '*.exe' -o -name '*.dll'); do
  x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'
done | tr 'A-Z' 'a-z' | sort -u)
for dll in "$program"/*.dll; do
  name=$(basename "$dll" | tr 'A-Z' 'a-z')
  grep -qxF "$name" <<<"$imports" || fail "nothing in the folder imports $(basename "$dll")"
done

# The text files are for Notepad: the ANSI code page and CR LF on every line.
for f in CZYTAJ.txt kirsal.ini; do
  [ "$(grep -c $'\r$' "$program/$f")" = "$(wc -l <"$program/$f")" ] || fail "$f has a line without CR LF"
  iconv -f WINDOWS-1250 -t UTF-8 "$program/$f" >/dev/null || fail "$f is not Windows-1250"
done

# --- kirsal-cli.exe with the example configuration ----------------------------
(cd "$work" && "$wine_run" "$program/kirsal-cli.exe" </dev/null >"$work/cli.out" 2>"$work/cli.err")
status=$?
[ "$status" = 2 ] || fail "kirsal-cli.exe with the example kirsal.ini: exit status $status"
grep -qF 'Brak podkatalogu DYNAMIC. Szukano w folderze: C:\Gry\Symulator\' "$work/cli.err" ||
  fail "kirsal-cli.exe with the example kirsal.ini said: $(cat "$work/cli.err")"

# --- The window program --------------------------------------------------------
main_title='^Sprawdzanie submodeli wypisanych w mmd'
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
wait_for() { # SECONDS COMMAND...: polls until COMMAND succeeds
  local tries=$(($1 * 5))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.2
  done
}
# Keys go where the X focus is: on the window, with the pointer over it.
press() { # WINDOW KEYS
  xdotool mousemove --window "$1" 30 30 windowfocus --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers "$2"
}

check_installation() { # NAME INSTALLATION
  local name=$1 data="$work/Dane symulatora ż/$1"
  mkdir -p "$data"
  cp -a "$2/." "$data/"
  printf '[sciezka_dostepu]\r\n%s\r\n' "$(windows_path "$data")" | iconv -f UTF-8 -t WINDOWS-1250 \
    >"$program/kirsal.ini"
  rm -f "$program/wynik.txt"

  (cd "$work" && "$wine_run" "$program/kirsal-cli.exe" --quiet </dev/null >/dev/null 2>"$work/$name.cli.err")
  status=$?
  [ "$status" = 1 ] || fail "$name: kirsal-cli.exe exit status $status: $(cat "$work/$name.cli.err")"
  mv "$program/wynik.txt" "$work/$name.cli.txt"

  (cd "$work" && exec "$WINE_BIN" "$program/kirsal.exe" </dev/null >"$work/$name.out" 2>"$work/$name.err") &
  local first=$!
  wait_for 60 windows_named "$main_title" >/dev/null || fail "$name: no main window"
  local window
  window=$(windows_named "$main_title" | head -n 1)

  local start=$SECONDS
  (cd "$work" && timeout 30 "$WINE_BIN" "$program/kirsal.exe" </dev/null >"$work/$name.second.out" 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "$name: the second kirsal.exe ended with $status"
  [ $((SECONDS - start)) -le 10 ] || fail "$name: the second kirsal.exe took $((SECONDS - start)) s"
  [ "$(windows_named "$main_title" | wc -l)" = 1 ] || fail "$name: a second main window"

  press "$window" alt+a
  wait_for 60 windows_named '^Wyniki analizy$' >/dev/null || fail "$name: no results window"
  cmp -s "$program/wynik.txt" "$work/$name.cli.txt" || fail "$name: wynik.txt differs from kirsal-cli.exe's:
$(diff <(iconv -f WINDOWS-1250 -t UTF-8 "$work/$name.cli.txt") <(iconv -f WINDOWS-1250 -t UTF-8 "$program/wynik.txt"))"

  press "$window" alt+F4
  wait_for 30 eval '! kill -0 '"$first"' 2>/dev/null' || fail "$name: the window did not close"
  wait "$first"
  status=$?
  [ "$status" = 0 ] || fail "$name: kirsal.exe ended with $status: $(tr -d '\r' <"$work/$name.err" | head -c 2000)"
  echo "$name: $(wc -l <"$program/wynik.txt") lines, as kirsal-cli.exe's"
}

check_installation instalacja "$root/examples/instalacja"
check_installation dane "$root/tests/data/polskie-nazwy/dane"
echo "OK"
