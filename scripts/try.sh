#!/usr/bin/env bash
# Builds kirsal and runs kirsal-cli on the sample installation in examples/,
# then prints the result file (written in Windows-1250) in the terminal's encoding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DKIRSAL_BUILD_TESTS=OFF > /dev/null
cmake --build "$root/build" -j"$(nproc)" > /dev/null
cd "$root/examples"
status=0
"$root/build/cli/kirsal-cli" --config kirsal.ini --result "$root/build/wynik.txt" || status=$?
if [ -f "$root/build/wynik.txt" ]; then
  echo "== build/wynik.txt (exit status $status) =="
  iconv -f WINDOWS-1250 "$root/build/wynik.txt" | tr -d '\r'
else
  echo "== no findings (exit status $status) =="
fi
