#!/usr/bin/env bash
# The window program against kirsal-cli on generated installations: a run
# from the window (click to the end of the run) against kirsal-cli's whole
# run, A B A B; the results shown after the run; each keystroke's filtering
# in the search box; a header's sort; peak memory of both.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bench/window.sh [--repeat N] [--seed N] [--build DIR] [--data DIR] [--xvfb]
  --repeat N   pairs of runs (window, kirsal-cli) on each installation (default 5)
  --seed N     generator seed (default 1)
  --build DIR  build directory to configure and build (default: build-bench-ui)
  --data DIR   where installations are generated (default: $TMPDIR or /tmp, kirsal-bench)
  --xvfb       the window on an X server (Xvfb, the xcb platform) instead of offscreen
USAGE
}

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
repeat=5
seed=1
build=$repo/build-bench-ui
data="${TMPDIR:-/tmp}/kirsal-bench"
xvfb=""
where=offscreen
while [[ $# -gt 0 ]]; do
  case $1 in
    --repeat) repeat=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --xvfb) xvfb=1; where="on Xvfb"; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "window.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done
die() { echo "window.sh: $*" >&2; exit 1; }

"$repo/scripts/deps.sh" time
[[ -n $xvfb ]] && "$repo/scripts/deps.sh" xvfb xauth
if [[ ! -f $build/CMakeCache.txt ]]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$repo" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DKIRSAL_BUILD_BENCH=ON -DKIRSAL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target kirsal-cli kirsal-bench-gen kirsal-bench-window -j 8 >/dev/null
cli=$build/cli/kirsal-cli
gen=$build/bench/kirsal-bench-gen
window=$build/bench/kirsal-bench-window
[[ -x $window ]] || die "no $window (is Qt 6 Widgets installed?)"

# Two installations of the usual few findings (3,000 and 21,000 vehicle
# files, the second with the first one's models), two with many: cab models
# that lack a fifth of their controls (73,000 and 220,000 findings).
mkdir -p "$data"
usual=$data/s1-seed$seed
many=$data/s1-seed$seed-gaps0.2
"$gen" --out "$usual" --seed "$seed" --reuse >/dev/null
"$gen" --out "$usual-x7" --seed "$seed" --vehicles-factor 7 --models-from "$usual" --reuse >/dev/null
"$gen" --out "$many" --seed "$seed" --cab-gaps 0.2 --reuse >/dev/null
"$gen" --out "$many-x3" --seed "$seed" --cab-gaps 0.2 --vehicles-factor 3 --models-from "$many" \
  --reuse >/dev/null
installations=("$usual" "$usual-x7" "$many" "$many-x3")
for d in "${installations[@]}"; do find "$d/dane" -type f -print0 | xargs -0 cat >/dev/null; done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/run"
run_window() {  # ini, result: prints the program's key=value lines
  if [[ -n $xvfb ]]; then
    XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
      "$window" --config "$1" --result "$2" --type kabina_ --type nastaw --type zielony 2>/dev/null
  else
    XDG_RUNTIME_DIR="$tmp/run" QT_QPA_PLATFORM=offscreen \
      "$window" --config "$1" --result "$2" --type kabina_ --type nastaw --type zielony 2>/dev/null
  fi
}
value() { awk -F= -v k="$2" '$1 == k { print $2 }' "$1"; }
median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
max() { tr ' ' '\n' | sort -g | tail -1; }

echo "kirsal window benchmark, seed $seed: $(nproc) cores; $repeat pairs (window, kirsal-cli) each," \
  "the window $where; medians"
printf '%-34s %9s %9s %7s %8s %8s %8s %9s %9s %8s %8s %8s\n' installation "window s" "cli s" ratio \
  "shown s" "key ms" "key max" "win MB" "cli MB" "sort ms" "again ms" "again MB"
status=0
for d in "${installations[@]}"; do
  ratios="" wins="" clis="" shown="" keys="" win_kb=0 cli_kb=0 sorts="" again="" again_kb=0
  for ((i = 0; i < repeat; i++)); do
    run_window "$d/kirsal.ini" "$tmp/wynik-window.txt" >"$tmp/out.txt" || die "window run failed on $d"
    start=$(date +%s%N)
    /usr/bin/time -v -o "$tmp/time.txt" "$cli" --config "$d/kirsal.ini" --result "$tmp/wynik-cli.txt" \
      --quiet || (( $? == 1 )) || die "kirsal-cli failed on $d"
    end=$(date +%s%N)
    cmp -s "$tmp/wynik-window.txt" "$tmp/wynik-cli.txt" || die "the window's result file differs from kirsal-cli's on $d"
    w=$(value "$tmp/out.txt" run_s)
    c=$(awk -v n=$((end - start)) 'BEGIN { printf "%.3f", n / 1e9 }')
    wins+=" $w" clis+=" $c" ratios+=" $(awk -v a="$w" -v b="$c" 'BEGIN { printf "%.3f", a / b }')"
    shown+=" $(value "$tmp/out.txt" shown_s)"
    keys+=" $(value "$tmp/out.txt" key_ms)"
    sorts+=" $(value "$tmp/out.txt" sort_ms)"
    again+=" $(value "$tmp/out.txt" again_ms)"
    kb=$(value "$tmp/out.txt" peak_kb); (( kb > win_kb )) && win_kb=$kb
    kb=$(value "$tmp/out.txt" again_peak_kb); (( kb > again_kb )) && again_kb=$kb
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$tmp/time.txt"); (( kb > cli_kb )) && cli_kb=$kb
  done
  ratio=$(echo $ratios | median)
  shown_m=$(echo $shown | median)
  key_max=$(echo $keys | max)
  extra=$(( (win_kb - cli_kb) / 1024 ))
  printf '%-34s %9s %9s %7s %8s %8.1f %8.1f %9d %9d %8.0f %8.0f %8d\n' \
    "$(basename "$d") ($(value "$d/bench-info.txt" expected_findings) findings)" \
    "$(echo $wins | median)" "$(echo $clis | median)" "$ratio" "$shown_m" "$(echo $keys | median)" \
    "$key_max" $((win_kb / 1024)) $((cli_kb / 1024)) "$(echo $sorts | max)" \
    "$(echo $again | median)" $((again_kb / 1024))
  check() {  # label, awk condition
    if awk "BEGIN { exit !($2) }"; then echo "  ok    $1"; else echo "  MISS  $1"; status=1; fi
  }
  check "run from the window within 1.3x kirsal-cli (x$ratio)" "$ratio <= 1.3"
  check "results shown at most 0.3 s after the run (${shown_m} s)" "$shown_m <= 0.3"
  check "a keystroke's filtering at most 50 ms (${key_max} ms)" "$key_max <= 50"
  check "window's memory at most 60 MB above kirsal-cli's (+$extra MB)" "$extra <= 60"
done
exit $status
