#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64, packs the release zip and
# checks both under Wine, with the Polish ANSI code page 1250:
# - kirsal-cli.exe on the sample installation and on every case of
#   tests/data/: each case's result file and error output must equal the
#   Linux expectation byte for byte, its paths in their Windows form;
# - the window tests (tests/ui) on Qt's offscreen platform;
# - the release folder, unzipped, on a private X display
#   (tests/ui/release_test.sh), and the windows' screenshots
#   (scripts/screenshots.sh).
#
#   scripts/windows-ci.sh BUILD_DIR
#
# Writes BUILD_DIR/kirsal-windows-x64.zip, the folder it packs
# (BUILD_DIR/release/kirsal) and BUILD_DIR/screenshots/. Qt for MinGW comes
# from scripts/qt-mingw.sh (built once, then cached). Installs what is missing
# (MinGW-w64, Wine, Xvfb) through scripts/deps.sh and makes the pl_PL.UTF-8
# locale. The cases run through the Linux suite's own case runner,
# tests/integration/run_case.sh, in its Windows form. KIRSAL_CASES=DIR runs
# only the cases in DIR instead of tests/data/ (and builds and checks nothing
# else).
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)

# Cases that need what only Linux has. A case whose setup.sh makes symbolic
# links is skipped as well: Wine shows a link as the folder it points to, and
# which of the two paths a run reports depends on the listing order of the
# Linux file system.
skipped_cases=()

log() { printf '[windows] %s\n' "$*"; }

# --- Tools -------------------------------------------------------------------
wine_bin=""
find_wine() {
  wine_bin=$(command -v wine64 || command -v wine || true)
  [[ -z $wine_bin && -x /usr/lib/wine/wine64 ]] && wine_bin=/usr/lib/wine/wine64
  [[ -n $wine_bin ]]
}
wineserver_bin() {
  command -v wineserver || { [[ -x /usr/lib/wine/wineserver ]] && echo /usr/lib/wine/wineserver; }
}

"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix wine64 ninja-build locales perl \
  xvfb xauth xdotool zip unzip
find_wine || { echo "windows-ci.sh: no wine" >&2; exit 1; }
# Wine takes its code page from the Unix locale, and without the locale it
# also garbles non-ASCII file names.
if ! locale -a 2>/dev/null | grep -qix 'pl_PL.utf8'; then
  log "generating the pl_PL.UTF-8 locale"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i pl_PL -f UTF-8 pl_PL.UTF-8
fi

# --- Build -------------------------------------------------------------------
full=1 gui=ON
[[ -n ${KIRSAL_CASES:-} ]] && full=0 gui=OFF
targets=(kirsal-cli kirsal_win32_tests)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
configure=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
ui_tests=(kirsal_window_tests kirsal_results_window_tests kirsal_layout_keeper_tests)
if ((full)); then
  qt=$("$root/scripts/qt-mingw.sh" | tail -n 1)
  # Qt's toolchain file finds Qt and its host tools, then reads ours.
  toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
  configure=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
  targets+=(kirsal "${ui_tests[@]}")
fi
# A folder configured with another toolchain (or none) starts afresh.
if [[ -f $build/CMakeCache.txt ]] &&
  ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
log "building ${targets[*]} in $build"
cmake -S "$root" -B "$build" -G Ninja "${configure[@]}" -DKIRSAL_BUILD_GUI=$gui \
  -DCMAKE_BUILD_TYPE=Release -DKIRSAL_BUILD_TESTS=ON >"$build/configure.log" ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)" >"$build/build.log" ||
  { tail -50 "$build/build.log"; exit 1; }
cli=$build/cli/kirsal-cli.exe
platform_tests=$build/tests/win32/kirsal_win32_tests.exe

# --- Release folder and zip ----------------------------------------------------
# Only what the programs load: the Qt DLLs the window program links, its
# platform and style plugins, the MinGW runtime those DLLs were built with,
# and Qt's Polish texts (context menus). tests/ui/release_test.sh holds the
# same list and checks it against the programs' imports.
release=$build/release/kirsal
zip=$build/kirsal-windows-x64.zip
if ((full)); then
  log "laying out $release and $zip"
  rm -rf "$build/release" "$zip"
  mkdir -p "$release/platforms" "$release/styles" "$release/translations"
  cp "$build/app/kirsal.exe" "$cli" "$release/"
  for dll in Qt6Core Qt6Gui Qt6Widgets libgcc_s_seh-1 libstdc++-6 libwinpthread-1; do
    cp "$qt/bin/$dll.dll" "$release/"
  done
  cp "$qt/plugins/platforms/qwindows.dll" "$release/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$release/styles/"
  cp /usr/share/qt6/translations/qtbase_pl.qm "$release/translations/"
  find "$release" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip
  # What a Windows user opens in Notepad: the ANSI code page, CR LF.
  iconv -f UTF-8 -t WINDOWS-1250 "$root/app/windows/CZYTAJ.txt" | sed 's/$/\r/' >"$release/CZYTAJ.txt"
  printf '[sciezka_dostepu]\r\nC:\\Gry\\Symulator\r\n[Poczatki naw plikow kabin pomijanych]\r\n' \
    >"$release/kirsal.ini"
  (cd "$build/release" && zip -q -r -X -9 "$zip" kirsal)
  log "$(du -sk "$release" | cut -f1) KiB in the folder, $(($(stat -c %s "$zip") / 1024)) KiB zipped"
fi

# A probe of what the program will see: the ANSI code page.
cat >"$build/acp_probe.cpp" <<'EOF'
#include <windows.h>
#include <cstdio>
int main() { std::printf("%u\n", GetACP()); return 0; }
EOF
x86_64-w64-mingw32-g++-posix -O1 -static "$build/acp_probe.cpp" -o "$build/acp_probe.exe"

# --- Wine --------------------------------------------------------------------
work=$(mktemp -d /tmp/kirsal-windows.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8
server=$(wineserver_bin)
xvfb=""
cleanup() {
  [[ -n $server ]] && "$server" -k 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The window program's checks need a display; Wine's desktop process takes
# the one it starts with, so the display comes first.
if ((full)); then
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=:$(cat "$work/display")
  log "X display $DISPLAY"
fi

log "starting Wine ($wine_bin)"
# One server for all the runs below, instead of one per run.
mkdir -p "$WINEPREFIX"
if [[ -n $server ]]; then "$server" -p || true; fi
"$wine_bin" wineboot --init </dev/null >/dev/null 2>&1 || true

# Every program runs through this wrapper, which repeats a run Wine itself ended.
export WINE_BIN=$wine_bin KIRSAL_WINE_RETRIES=$work/retries.log
wine_run=$root/scripts/wine-run.sh

acp=$("$wine_run" "$build/acp_probe.exe" </dev/null 2>/dev/null | tr -d '\r')
if [[ $acp != 1250 ]]; then
  echo "Wine's ANSI code page is '$acp', not 1250" >&2
  exit 1
fi
log "ANSI code page $acp"

passed=0
failed=0
skipped=0
failures=()

# The platform layer on its own first: a fault there shows up here by name.
if "$wine_run" "$platform_tests" --gtest_brief=1 </dev/null >"$work/platform.log" 2>&1; then
  passed=$((passed + 1))
  log "Win32 platform tests: $(grep -a 'PASSED' "$work/platform.log" | tr -d '\r')"
else
  failed=$((failed + 1))
  failures+=("Win32 platform tests")
  tr -d '\r' <"$work/platform.log" | tail -40
fi

# kirsal-cli.exe as a Unix command, for the case runner and the message checks.
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine_run" "$cli" >"$work/kirsal-cli"
chmod +x "$work/kirsal-cli"

run_case() { # NAME CASE_DIR DATA_NAME
  local name=$1
  if KIRSAL_CASE_FORM=windows bash "$root/tests/integration/run_case.sh" "$work/kirsal-cli" "$2" \
      "$work/cases/$name" "$3" >"$work/$name.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "FAIL $name:"
    head -c 4000 "$work/$name.log"
  fi
}

# The messages and exit statuses for unusable configurations and options.
if [[ -z ${KIRSAL_CASES:-} && -f $root/tests/integration/messages.sh ]]; then
  if bash "$root/tests/integration/messages.sh" "$work/kirsal-cli" "$work/messages" </dev/null >"$work/messages.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("messages")
    echo "FAIL messages"
    head -40 "$work/messages.log"
  fi
fi

# The sample installation, checked like a case.
[[ -z ${KIRSAL_CASES:-} && -f $root/examples/kirsal.ini ]] && run_case examples "$root/examples" instalacja

for src in "${KIRSAL_CASES:-$root/tests/data}"/*/; do
  src=${src%/}
  name=$(basename "$src")
  if [[ " ${skipped_cases[*]} " == *" $name "* ]] || grep -qs 'ln -s' "$src/setup.sh"; then
    log "$name: skipped"
    skipped=$((skipped + 1))
    continue
  fi
  run_case "$name" "$src" dane
done

# --- The window program ----------------------------------------------------------
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Wine hands a program no QT_* variable: WINEQT_* arrive as QT_*. Qt's
# messages go to stderr instead of the debugger; the offscreen platform draws
# with the fonts of one folder.
ui_env=(WINEPATH="$(windows_path "${qt:-}/bin")" WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1
  WINEQT_QPA_FONTDIR="$(windows_path /usr/share/fonts/truetype/dejavu)")

run_check() { # NAME [VARIABLE=VALUE...] COMMAND [ARG...]
  local name=$1
  shift
  if env "$@" </dev/null >"$work/$name.log" 2>&1; then
    passed=$((passed + 1))
    log "$name: $(tr -d '\r' <"$work/$name.log" | grep -a -m1 -E '^Totals:|PASSED|^OK' || true)"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "FAIL $name:"
    tr -d '\r' <"$work/$name.log" | grep -av -e '^PASS ' -e '^QWARN ' -e 'fixme:' | tail -40
  fi
}

if ((full)); then
  # The Polish texts of Qt's own menus, where the test program looks first.
  mkdir -p "$build/tests/ui/translations"
  cp /usr/share/qt6/translations/qtbase_pl.qm "$build/tests/ui/translations/"
  for t in "${ui_tests[@]}"; do
    run_check "$t" "${ui_env[@]}" "$wine_run" "$build/tests/ui/$t.exe"
  done
  for scale in 1.5 2; do
    run_check "help-window-at-$scale" "${ui_env[@]}" WINEQT_SCALE_FACTOR=$scale \
      "$wine_run" "$build/tests/ui/kirsal_window_tests.exe" helpWindow
  done
  run_check release bash "$root/tests/ui/release_test.sh" "$zip" "$work/release"
  run_check screenshots bash "$root/scripts/screenshots.sh" "$release" "$build/screenshots"
fi

echo
for f in "${failures[@]}"; do echo "  failed: $f"; done
if [[ -s $work/retries.log ]]; then
  echo "Wine ended these runs on its own; they were repeated:"
  cat "$work/retries.log"
fi
echo "windows: $passed passed, $failed failed, $skipped skipped"
((failed == 0 && passed > 0))
