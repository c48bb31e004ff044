#!/usr/bin/env bash
# Cross-builds kirsal-cli.exe with MinGW-w64 and runs it under Wine, with the
# Polish ANSI code page 1250, on the sample installation and on every case of
# tests/data/. Each case's result file and error output must equal the Linux
# expectation byte for byte, its paths in their Windows form.
#
#   scripts/windows-ci.sh BUILD_DIR
#
# Installs what is missing (MinGW-w64, Wine) through scripts/deps.sh and makes
# the pl_PL.UTF-8 locale. The cases run through the Linux suite's own case
# runner, tests/integration/run_case.sh, in its Windows form. KIRSAL_CASES=DIR
# runs the cases in DIR instead of tests/data/ (and leaves out the sample
# installation and the message checks).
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

"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix wine64 ninja-build locales perl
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
log "building kirsal-cli.exe and the Win32 tests in $build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKIRSAL_BUILD_TESTS=ON -DKIRSAL_BUILD_GUI=OFF >"$build/configure.log" ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target kirsal-cli kirsal_win32_tests -j 2 >"$build/build.log" ||
  { tail -50 "$build/build.log"; exit 1; }
cli=$build/cli/kirsal-cli.exe
platform_tests=$build/tests/win32/kirsal_win32_tests.exe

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
cleanup() {
  [[ -n $server ]] && "$server" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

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

echo
for f in "${failures[@]}"; do echo "  failed: $f"; done
if [[ -s $work/retries.log ]]; then
  echo "Wine ended these runs on its own; they were repeated:"
  cat "$work/retries.log"
fi
echo "windows: $passed passed, $failed failed, $skipped skipped"
((failed == 0 && passed > 0))
