#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (or, with --thread, ThreadSanitizer) in its own build folder and runs it; any
# sanitizer report fails the test that met it.
#
#   scripts/sanitize.sh [--thread] [CTEST ARGUMENTS...]
#
# KIRSAL_SANITIZE_BUILD sets the build folder (default build-sanitize, with
# --thread build-tsan); KIRSAL_SANITIZE_GUI=ON builds and runs the window tests
# too (default OFF).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
thread=0
if [ "${1:-}" = --thread ]; then
  thread=1
  shift
fi
if [ $thread = 1 ]; then
  build=${KIRSAL_SANITIZE_BUILD:-$root/build-tsan}
  options=(-DKIRSAL_SANITIZE=OFF -DKIRSAL_SANITIZE_THREAD=ON)
else
  build=${KIRSAL_SANITIZE_BUILD:-$root/build-sanitize}
  options=(-DKIRSAL_SANITIZE=ON -DKIRSAL_SANITIZE_THREAD=OFF)
fi
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
jobs=${KIRSAL_BUILD_JOBS:-$jobs}

generator_args=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator_args=(-G Ninja); fi
cmake -S "$root" -B "$build" ${generator_args[@]+"${generator_args[@]}"} -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${options[@]}" -DKIRSAL_BUILD_TESTS=ON -DKIRSAL_BUILD_GUI="${KIRSAL_SANITIZE_GUI:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
