#!/usr/bin/env bash
# Cross-builds kirsal-cli.exe with MinGW-w64 and runs it under Wine, with the
# Polish ANSI code page 1250, on the sample installation and on every case of
# tests/data/. Each case's result file must equal the Linux expectation byte
# for byte, its paths in their Windows form.
#
#   scripts/windows-ci.sh BUILD_DIR
#
# Installs what is missing (MinGW-w64, Wine, the pl_PL.UTF-8 locale) with
# apt-get. KIRSAL_CASES=DIR runs the cases in DIR instead of tests/data/ (and
# leaves out the sample installation and the message checks).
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

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
find_wine || missing+=(wine64)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v localedef >/dev/null || missing+=(locales)
[[ -d /usr/src/googletest ]] || missing+=(libgtest-dev)
if ((${#missing[@]})); then
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  find_wine
fi
# Wine takes its code page from the Unix locale, and without the locale it
# also garbles non-ASCII file names.
if ! locale -a 2>/dev/null | grep -qix 'pl_PL.utf8'; then
  log "generating the pl_PL.UTF-8 locale"
  localedef -i pl_PL -f UTF-8 pl_PL.UTF-8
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

# /tmp/a/b -> Z:\tmp\a\b (Wine's drive Z: is the Unix root)
windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# Every case names its data folder by a relative name ("dane" in tests/data,
# "instalacja" in examples/). Under Wine the configuration names the copied
# folder by its Windows path, and the expected paths begin with that path and
# use "\". The search starts in the folder the program spells "dynamic", which
# Linux reports as it is spelled on disk; Windows needs no lookup and keeps
# the program's spelling. Only the vehicle path after "Plik: " is a path:
# model names stay as written.
windows_expected() { # EXPECTED DATA_NAME WINDOWS_DATA_FOLDER
  KIRSAL_NAME=$2 KIRSAL_DATA=$3 perl -pe '
    BEGIN { $n = $ENV{KIRSAL_NAME}; $d = $ENV{KIRSAL_DATA} }
    s{^Plik: \Q$n\E/(.*?\.mmd)(?= |\r?$)}{
      my $p = $1;
      $p =~ s!^dynamic/!dynamic/!i;
      $p =~ tr!/!\\!;
      "Plik: $d\\$p"
    }ie;
  ' "$1"
}

windows_ini() { # INI DATA_NAME WINDOWS_DATA_FOLDER
  KIRSAL_NAME=$2 KIRSAL_DATA=$3 perl -i -pe '
    BEGIN { $n = $ENV{KIRSAL_NAME}; $d = $ENV{KIRSAL_DATA} }
    s{^([ \t;]*)\Q$n\E[/\\]?(?=[ \t;]*(\r?\n|\r|$))}{$1$d};
  ' "$1"
}

# An argument that names something in the data folder gets the Windows form too.
windows_arg() { # ARG DATA_NAME WINDOWS_DATA_FOLDER
  local a=$1 n=$2 d=$3
  if [[ $a == "$n" ]]; then
    printf '%s' "$d"
  elif [[ $a == "$n"/* ]]; then
    a=${a#"$n"/}
    # spelled as the program spells the start folder, like the expected paths
    [[ ${a,,} == dynamic || ${a,,} == dynamic/* ]] && a=dynamic${a:7}
    printf '%s\\%s' "$d" "${a//\//\\}"
  else
    printf '%s' "$a"
  fi
}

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

run_case() { # NAME CASE_DIR DATA_NAME
  local name=$1 src=$2 data_name=$3
  local dir=$work/cases/$name
  mkdir -p "$dir"
  cp -a "$src/." "$dir/"
  # What git cannot hold (empty folders, links) is made by the case itself.
  if [[ -f $dir/setup.sh ]]; then (cd "$dir" && bash setup.sh); fi
  local data
  data=$(windows_path "$dir")\\$data_name
  [[ -f $dir/kirsal.ini ]] && windows_ini "$dir/kirsal.ini" "$data_name" "$data"
  local args=()
  if [[ -f $dir/args ]]; then
    while IFS= read -r line || [[ -n $line ]]; do
      line=${line%$'\r'}
      [[ -n $line ]] && args+=("$(windows_arg "$line" "$data_name" "$data")")
    done <"$dir/args"
  fi
  local want_code=0
  [[ -f $dir/exit_code ]] && want_code=$(tr -d ' \r\n' <"$dir/exit_code")

  local code=0
  (cd "$dir" && "$wine_run" "$cli" --config kirsal.ini --result wynik.txt --quiet "${args[@]}" \
    </dev/null >"$work/$name.stdout" 2>"$work/$name.stderr") || code=$?

  local problem=""
  if [[ $code != "$want_code" ]]; then
    problem="exit status $code, expected $want_code"
  elif [[ -f $src/expected.txt ]]; then
    windows_expected "$src/expected.txt" "$data_name" "$data" >"$work/$name.expected"
    if [[ ! -f $dir/wynik.txt ]]; then
      problem="no wynik.txt"
    elif ! cmp -s "$work/$name.expected" "$dir/wynik.txt"; then
      problem="wynik.txt differs"
    fi
  elif [[ -f $dir/wynik.txt ]]; then
    problem="wynik.txt written, none expected"
  fi

  if [[ -z $problem ]]; then
    passed=$((passed + 1))
    return
  fi
  failed=$((failed + 1))
  failures+=("$name: $problem")
  echo "FAIL $name: $problem"
  if [[ -f $work/$name.expected && -f $dir/wynik.txt ]]; then
    diff <(iconv -f CP1250 -t UTF-8 "$work/$name.expected") <(iconv -f CP1250 -t UTF-8 "$dir/wynik.txt") |
      head -20 || true
  fi
  head -c 2000 "$work/$name.stderr"
}

# The messages and exit statuses for unusable configurations and options.
if [[ -z ${KIRSAL_CASES:-} && -f $root/tests/integration/messages.sh ]]; then
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine_run" "$cli" >"$work/kirsal-cli"
  chmod +x "$work/kirsal-cli"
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
