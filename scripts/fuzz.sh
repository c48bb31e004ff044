#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) and runs
# each for SECONDS on a work copy of its seed corpus. Fails on any finding:
# a crash, a failed check, a leak, a hang or running out of memory.
#
#   scripts/fuzz.sh [-j PARALLEL] [SECONDS] [TARGET...]
#
#   SECONDS    per target, default 60
#   TARGET     odczyt_ini mmd_scanner t3d e3d czytaj_mmd sim_tokens (default: all)
#   -j N       run N targets at the same time (default 1, one after another)
#
# KIRSAL_FUZZ_BUILD sets the build folder (default build-fuzz). What the
# fuzzers add to the corpus stays in BUILD/fuzz-work/TARGET/corpus, so a
# later run goes on from there; findings land in BUILD/fuzz-work/TARGET/.
# Installs clang and its fuzzer runtime through scripts/deps.sh when missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
parallel=1
while getopts "j:h" opt; do
  case $opt in
    j) parallel=$OPTARG ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds=${1:-60}
[ $# -gt 0 ] && shift
all_targets=(odczyt_ini mmd_scanner t3d e3d czytaj_mmd sim_tokens)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
build=${KIRSAL_FUZZ_BUILD:-$root/build-fuzz}

pick_clang() {
  for cxx in clang++ clang++-14; do
    command -v "$cxx" >/dev/null || continue
    if echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
        "$cxx" -x c++ -fsanitize=fuzzer,address,undefined - -o "$build/.probe" 2>/dev/null; then
      echo "$cxx"
      return 0
    fi
  done
  return 1
}

mkdir -p "$build"
"$root/scripts/deps.sh" clang libclang-rt-dev
cxx=$(pick_clang) || { echo "fuzz.sh: clang with libFuzzer not found"; exit 2; }
rm -f "$build/.probe"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] || generator_args=("${generator[@]}")
cmake -S "$root" -B "$build" ${generator_args[@]+"${generator_args[@]}"} -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" \
  -DKIRSAL_FUZZ=ON -DKIRSAL_BUILD_TESTS=OFF -DKIRSAL_BUILD_GUI=OFF -DKIRSAL_BUILD_BENCH=OFF >/dev/null
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build "$build" -j "${KIRSAL_BUILD_JOBS:-$jobs}" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

run_one() {
  local t=$1 work=$build/fuzz-work/$1
  mkdir -p "$work/corpus"
  rm -f "$work/status"
  local rc=0
  # Per input: 10 s is a hang, 2 GB is a runaway.
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "$root/tests/fuzz/corpus/$t" >"$work/log" 2>&1 || rc=$?
  echo $rc >"$work/status"
}

status=0
for t in "${targets[@]}"; do
  [ -x "$build/tests/fuzz/fuzz_$t" ] || { echo "fuzz.sh: no target $t"; exit 2; }
  echo "fuzz.sh: $t for $seconds s"
  run_one "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
done
wait
for t in "${targets[@]}"; do
  log=$build/fuzz-work/$t/log
  if [ "$(cat "$build/fuzz-work/$t/status" 2>/dev/null)" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz.sh: $t: ok, ${runs:-?} executions"
  else
    status=1
    echo "fuzz.sh: $t: FINDING (log: $log)"
    grep -E -A30 'ERROR:|check failed|Test unit written' "$log" | head -60 || tail -40 "$log"
  fi
done
exit $status
