#!/usr/bin/env bash
# Times kirsal-cli on a synthetic installation against the floor (cat of exactly
# the bytes a run must read) and a peer (rg over every text model), on a warm
# page cache and on a cold one, and checks that every --jobs value writes the
# same result file.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/run.sh [--scale F] [--jobs-list "1 2 8"] [--seed N] [--repeat N]
                    [--build DIR | --cli PATH --gen PATH] [--data DIR]
  --scale F       installation size; 1 is about 3000 vehicle files and 4 GB (default 1)
  --jobs-list L   --jobs values timed besides the default (default "1")
  --seed N        generator seed (default 1)
  --repeat N      runs of each command, warm and cold; the fastest counts (default 5)
  --build DIR     build directory to configure and build (default: build-bench in the repository)
  --cli, --gen    use these kirsal-cli and kirsal-bench-gen instead of building
  --data DIR      where installations are generated (default: $TMPDIR or /tmp, kirsal-bench)
EOF
}

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scale=1
jobs_list=1
seed=1
repeat=5
build=""
cli=""
gen=""
data="${TMPDIR:-/tmp}/kirsal-bench"

while [[ $# -gt 0 ]]; do
  case $1 in
    --scale) scale=$2; shift 2 ;;
    --jobs-list) jobs_list=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --cli) cli=$2; shift 2 ;;
    --gen) gen=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

die() { echo "run.sh: $*" >&2; exit 1; }

# --- tools ---------------------------------------------------------------
"$repo/scripts/deps.sh" time ripgrep python3

# --- programs ------------------------------------------------------------
if [[ -z $cli || -z $gen ]]; then
  [[ -n $cli || -n $gen ]] && die "--cli and --gen go together"
  build=${build:-$repo/build-bench}
  if [[ ! -f $build/CMakeCache.txt ]]; then
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$repo" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DKIRSAL_BUILD_BENCH=ON -DKIRSAL_BUILD_TESTS=OFF -DKIRSAL_BUILD_GUI=OFF >/dev/null
  else
    cmake "$build" -DKIRSAL_BUILD_BENCH=ON >/dev/null
  fi
  cmake --build "$build" --target kirsal-cli kirsal-bench-gen -j 8 >/dev/null
  cli=$build/cli/kirsal-cli
  gen=$build/bench/kirsal-bench-gen
fi
[[ -x $cli ]] || die "no kirsal-cli at $cli"
[[ -x $gen ]] || die "no kirsal-bench-gen at $gen"

# --- installations ---------------------------------------------------------
normal=$data/s$scale-seed$seed
doubled=$normal-x2
mkdir -p "$data"
if [[ ! -f $normal/bench-info.txt || ! -f $doubled/bench-info.txt ]]; then
  need_kb=$(awk -v s="$scale" 'BEGIN { printf "%d", s * 4.5 * 1024 * 1024 }')
  free_kb=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
  (( free_kb > need_kb )) || die "about $((need_kb / 1024 / 1024)) GB needed in $data, $((free_kb / 1024 / 1024)) GB free"
fi
"$gen" --out "$normal" --seed "$seed" --scale "$scale" --reuse >/dev/null
# The same models (linked, so the page cache holds them once), twice the vehicle files.
"$gen" --out "$doubled" --seed "$seed" --scale "$scale" --vehicles-factor 2 --models-from "$normal" --reuse >/dev/null

info() { awk -F= -v k="$2" '$1 == k { print $2 }' "$1/bench-info.txt"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- warm page cache -------------------------------------------------------
total_kb=$(( ( $(info "$normal" t3d_bytes) + $(info "$normal" e3d_bytes) + 2 * $(info "$normal" mmd_bytes) ) / 1024 ))
avail_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
if (( avail_kb > 0 && total_kb > avail_kb * 9 / 10 )); then
  echo "run.sh: warning: the installation ($((total_kb / 1024)) MB) hardly fits the free memory ($((avail_kb / 1024)) MB); timings will include disk reads" >&2
fi
find "$normal/dane" "$doubled/dane" -type f -print0 | xargs -0 cat >/dev/null

# --- cold page cache -------------------------------------------------------
# Drops every file of the installation from the page cache: posix_fadvise
# DONTNEED on each file needs no special rights (the folders stay cached).
cat >"$tmp/drop.py" <<'EOF'
import os, sys
for top in sys.argv[1:]:
    for folder, _, names in os.walk(top):
        for name in names:
            fd = os.open(os.path.join(folder, name), os.O_RDONLY)
            try:
                os.fdatasync(fd)  # pages not yet written back stay cached
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            finally:
                os.close(fd)
EOF
drop_cache() { python3 "$tmp/drop.py" "$normal/dane"; }

# --- timing ----------------------------------------------------------------
# measure [--cold] NAME COMMAND...: fastest wall time of $repeat runs, highest
# peak RSS; with --cold, the installation is dropped from the page cache
# before each run.
declare -A wall rss cold
measure() {
  local to_cold=""
  if [[ $1 == --cold ]]; then to_cold=1; shift; fi
  local name=$1; shift
  local best="" peak=0 i start end t kb status
  for ((i = 0; i < repeat; i++)); do
    [[ -n $to_cold ]] && drop_cache
    start=$(date +%s%N)
    status=0
    /usr/bin/time -v -o "$tmp/time.txt" "$@" || status=$?
    end=$(date +%s%N)
    if (( status > 1 )); then
      cat "$tmp/time.txt" >&2
      die "$name: exit status $status"
    fi
    t=$(( end - start ))
    if [[ -z $best ]] || (( t < best )); then best=$t; fi
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$tmp/time.txt")
    if (( kb > peak )); then peak=$kb; fi
  done
  if [[ -n $to_cold ]]; then
    cold[$name]=$(awk -v n="$best" 'BEGIN { printf "%.3f", n / 1e9 }')
    return
  fi
  wall[$name]=$(awk -v n="$best" 'BEGIN { printf "%.3f", n / 1e9 }')
  rss[$name]=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
}

cat >"$tmp/floor.sh" <<'EOF'
# Exactly the bytes a run must read: whole files, then the leading ranges.
set -e
xargs -0 cat <"$1/floor-whole.lst"
while read -r offset length path; do
  dd if="$path" bs=1M iflag=skip_bytes,count_bytes skip="$offset" count="$length" status=none
done <"$1/floor-ranges.lst"
EOF

measure default "$cli" --config "$normal/kirsal.ini" --result "$tmp/wynik-default.txt" --quiet
for j in $jobs_list; do
  measure "jobs$j" "$cli" --config "$normal/kirsal.ini" --result "$tmp/wynik-jobs$j.txt" --quiet --jobs "$j"
done
# The same runs under the simulator's rules.
measure sim-default "$cli" --config "$normal/kirsal.ini" --result "$tmp/wynik-sim.txt" --quiet --rules simulator
for j in $jobs_list; do
  measure "sim-jobs$j" "$cli" --config "$normal/kirsal.ini" --result "$tmp/wynik-sim-jobs$j.txt" --quiet \
    --rules simulator --jobs "$j"
done
measure floor bash -c 'bash "$1" "$2" >/dev/null' _ "$tmp/floor.sh" "$normal"
measure peer bash -c 'rg --no-config -i -c "name:" --iglob "*.t3d" "$1" >/dev/null' _ "$normal/dane"
measure doubled "$cli" --config "$doubled/kirsal.ini" --result "$tmp/wynik-doubled.txt" --quiet
# Cold last, so that the warm runs above find everything in the page cache.
measure --cold default "$cli" --config "$normal/kirsal.ini" --result "$tmp/wynik-cold.txt" --quiet
for j in $jobs_list; do
  measure --cold "jobs$j" "$cli" --config "$normal/kirsal.ini" --result "$tmp/wynik-cold.txt" --quiet --jobs "$j"
done
measure --cold peer bash -c 'rg --no-config -i -c "name:" --iglob "*.t3d" "$1" >/dev/null' _ "$normal/dane"

# --- the same result for every --jobs value --------------------------------
[[ -f $tmp/wynik-default.txt ]] || touch "$tmp/wynik-default.txt"
for j in $jobs_list; do
  [[ -f $tmp/wynik-jobs$j.txt ]] || touch "$tmp/wynik-jobs$j.txt"
  if ! cmp -s "$tmp/wynik-default.txt" "$tmp/wynik-jobs$j.txt"; then
    diff <(iconv -f cp1250 -t utf-8 "$tmp/wynik-default.txt") <(iconv -f cp1250 -t utf-8 "$tmp/wynik-jobs$j.txt") | head -20 >&2 || true
    die "the result file of --jobs $j differs from the default run's"
  fi
done

# --- table -------------------------------------------------------------------
lines=$(wc -l <"$tmp/wynik-default.txt")
expected=$(info "$normal" expected_findings)
gb() { awk -v b="$1" 'BEGIN { printf "%.2f GB", b / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo
echo "kirsal benchmark, scale $scale, seed $seed: $(info "$normal" vehicle_files) vehicle files, $(info "$normal" models) models" \
  "($(info "$normal" models_text_only) text only, $(info "$normal" models_binary_only) binary only, $(info "$normal" models_both) both)"
echo "machine: $(nproc) cores, $(awk '/^MemTotal:/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) memory; fastest of $repeat runs;" \
  "cold: the installation's files dropped from the page cache before each run"
echo
printf '%-46s %8s %8s %8s %7s %8s %8s %8s %7s\n' "command" "warm s" "cold s" "peak MB" "vs cat" "vs rg" "vs rg" "sim s" "sim/cl"
printf '%-46s %8s %8s %8s %7s %8s %8s %8s %7s\n' "" "" "" "" "warm" "warm" "cold" "warm" "warm"
row() {  # label, key; the simulator's rules in the last columns where they were timed
  printf '%-46s %8s %8s %8s %7s %8s %8s %8s %7s\n' "$1" "${wall[$2]}" "${cold[$2]}" "${rss[$2]}" "$(ratio "${wall[$2]}" "${wall[floor]}")" \
    "$(ratio "${wall[$2]}" "${wall[peer]}")" "$(ratio "${cold[$2]}" "${cold[peer]}")" "${wall[sim-$2]:-}" \
    "$( [[ -n ${wall[sim-$2]:-} ]] && ratio "${wall[sim-$2]}" "${wall[$2]}")"
}
row "kirsal-cli (default --jobs)" default
for j in $jobs_list; do row "kirsal-cli --jobs $j" "jobs$j"; done
printf '%-46s %8s %8s %8s\n' "cat floor ($(gb "$(info "$normal" floor_bytes)"))" "${wall[floor]}" "" "${rss[floor]}"
printf '%-46s %8s %8s %8s\n' "rg -i -c 'name:' ($(info "$normal" t3d_files) .t3d, $(gb "$(info "$normal" t3d_bytes)"))" "${wall[peer]}" "${cold[peer]}" "${rss[peer]}"
printf '%-46s %8s %8s %8s   %s\n' "kirsal-cli, twice the vehicle files" "${wall[doubled]}" "" "${rss[doubled]}" \
  "x$(ratio "${wall[doubled]}" "${wall[default]}") of the normal run"
echo
echo "result file: $lines lines (the generator planted $expected); identical for the default and --jobs $jobs_list"

# The targets the fast core is held to.
peak_max=0
for k in default $(for j in $jobs_list; do echo "jobs$j"; done) doubled; do
  peak_max=$(awk -v a="$peak_max" -v b="${rss[$k]}" 'BEGIN { print (b > a ? b : a) }')
done
check() {  # label, awk condition
  if awk "BEGIN { exit !($2) }"; then echo "  ok    $1"; else echo "  MISS  $1"; fi
}
echo "targets:"
check "default --jobs at most 0.6x rg, warm" "${wall[default]} <= 0.6 * ${wall[peer]}"
check "default --jobs at most 0.6x rg, cold" "${cold[default]} <= 0.6 * ${cold[peer]}"
if [[ " $jobs_list " == *" 1 "* ]]; then
  check "--jobs 1 within 1.5x of the cat floor" "${wall[jobs1]} <= 1.5 * ${wall[floor]}"
fi
check "peak memory under 200 MB" "$peak_max < 200"
check "twice the vehicle files: less than 15% slower" "${wall[doubled]} < 1.15 * ${wall[default]}"
check "simulator's rules at most 1.3x the classic ones, default --jobs, warm" "${wall[sim-default]} <= 1.3 * ${wall[default]}"
if [[ $lines != "$expected" ]]; then
  echo "note: the result file has $lines lines, the generator expected $expected" >&2
fi
