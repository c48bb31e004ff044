#!/usr/bin/env bash
# Peak memory and time of kirsal-cli on installations that are hostile or
# unlucky rather than large: vehicles that reach one shared model folder
# through "../", zero-filled models (what crashed copies leave behind), a
# vehicle file of one huge line, a binary model of millions of one-letter
# names; and the cases of one vehicle's work without a bound: includes that
# fan out, "(pN)" that multiplies text, blocks, included parts and rows over
# huge files, and an interrupt in the middle of one vehicle. Each case is
# generated, run at each --jobs value and deleted; the big files are sparse
# or streamed, so the disk holds at most about 1.1 GB.
#
#   bench/hostile.sh CLI [--jobs-list "1 4 15"] [--data DIR] [--big] [--only PATTERN]
#                        [--timeout S] [--mem-limit MB]
#     --big        also 100000 vehicles naming missing models of a 2000-file folder
#     --only       only the cases whose name holds PATTERN
#     --timeout    a run still going after S seconds (default 300) is killed
#     --mem-limit  runs under ulimit -v MB, for builds that would take the machine's memory
#
# Prints one line per case and --jobs value: seconds, peak resident memory.
set -euo pipefail

cli=$(realpath "$1"); shift
jobs_list="1 4 $(nproc)"
data="${TMPDIR:-/tmp}/kirsal-hostile"
big=0
only=
timeout_s=300
mem_limit=unlimited
while [[ $# -gt 0 ]]; do
  case $1 in
    --jobs-list) jobs_list=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --big) big=1; shift ;;
    --only) only=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --mem-limit) mem_limit=$(( $2 * 1024 )); shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

fresh() {  # a new installation in $data with an empty Dynamic
  rm -rf "$data" && mkdir -p "$data/dane/Dynamic" && cd "$data" || exit 1
  printf '[sciezka_dostepu]\r\ndane\r\n' > kirsal.ini
}

wanted() { [[ -z $only || $1 == *"$only"* ]]; }

measure() {  # measure NAME: runs the installation in $data at each --jobs value
  local name=$1 j
  for j in $jobs_list; do
    (ulimit -v "$mem_limit"; exec /usr/bin/time -f '%e %M' -o time.txt timeout -s KILL "$timeout_s" \
      "$cli" --config kirsal.ini --result wynik.txt --quiet --jobs "$j") 2> stderr.txt &&
      status=0 || status=$?
    read -r secs kb < <(tail -1 time.txt)
    [[ $status = 137 ]] && sleep 2  # a killed run of gigabytes takes a while to go, and its lock with it
    printf '%-44s jobs %3s  exit %3s  %7.2f s  %8.1f MB  %s lines, longest %s B; %s\n' "$name" "$j" \
      "$status" "$secs" "$(echo "$kb / 1024" | bc -l)" \
      "$( [ -f wynik.txt ] && wc -l < wynik.txt || echo 0)" \
      "$( [ -f wynik.txt ] && wc -L < wynik.txt || echo 0)" \
      "$(head -c 160 stderr.txt | head -1 | sed "s|$data/||")"
  done
}

# Vehicles in folders of their own, each naming its text-only model in one
# shared folder through "../": the shared folder is listed for the lookup of
# each binary form that is not there.
shared_folder() {
  local n=$1 k
  wanted "shared model folder, $n vehicles" || return 0
  fresh
  mkdir -p dane/Dynamic/modele
  for ((k = 1; k <= n; k++)); do
    mkdir dane/Dynamic/v$k
    printf 'models: ../modele/m%d.t3d\r\nanimkoloprefix: kolo\r\n' $k > dane/Dynamic/v$k/v.mmd
    printf 'name: kolo\r\n' > dane/Dynamic/modele/m$k.t3d
  done
  measure "shared model folder, $n vehicles"
}
for n in 1000 3000 10000; do shared_folder $n; done

if [[ $big = 1 ]] && wanted "100000 vehicles"; then
  fresh
  mkdir -p dane/Dynamic/modele
  for ((k = 1; k <= 2000; k++)); do printf 'name: kolo\r\n' > dane/Dynamic/modele/m$k.t3d; done
  for ((k = 1; k <= 100000; k++)); do
    mkdir dane/Dynamic/v$k
    printf 'models: ../modele/brak%d.t3d\r\nanimkoloprefix: kolo\r\n' $k > dane/Dynamic/v$k/v.mmd
  done
  measure "100000 vehicles, missing models, 2000 files"
fi

vehicle() {  # vehicle FOLDER MODEL: a vehicle whose main model is MODEL
  mkdir -p "dane/Dynamic/$1"
  printf 'models: %s\r\nanimkoloprefix: kolo\r\n' "$2" > "dane/Dynamic/$1/v.mmd"
}

if wanted "zero-filled 2 GB text model"; then
  fresh
  vehicle a zero.t3d
  truncate -s 2G dane/Dynamic/a/zero.t3d
  measure "zero-filled 2 GB text model"
fi

if wanted "four zero-filled 1 GB text models"; then
  fresh
  for v in a b c d; do vehicle $v zero.t3d; truncate -s 1G dane/Dynamic/$v/zero.t3d; done
  measure "four zero-filled 1 GB text models"
fi

if wanted "vehicle file of one 2 GB line"; then
  fresh
  mkdir -p dane/Dynamic/a
  truncate -s 2G dane/Dynamic/a/v.mmd
  measure "vehicle file of one 2 GB line"
fi

if wanted "binary model, 200 MB of one-letter names"; then
  fresh
  vehicle a litery.t3d
  { printf 'nam0\0\0\0\0'; (set +o pipefail; yes a | tr '\n' '\0' | head -c 200M); } > dane/Dynamic/a/litery.e3d
  measure "binary model, 200 MB of one-letter names"
fi

# ---- One vehicle's work without a bound.

repeat() {  # repeat N TEXT: TEXT N times
  local k; for ((k = 0; k < $1; k++)); do printf '%s' "$2"; done
}
lines() {  # lines TEXT BYTES: LF-ended lines of TEXT, BYTES in all
  (set +o pipefail; yes "$1" | head -c "$2")
}

# model_parts FOLDER F: the vehicle of FOLDER with a text model whose part
# includes the next part F times, 20 levels deep.
model_parts() {
  local v=$1 f=$2 k
  vehicle "$v" m.t3d
  printf 'include Dynamic/%s/p1.t3d end\r\n' "$v" > "dane/Dynamic/$v/m.t3d"
  for ((k = 1; k < 20; k++)); do
    { repeat "$f" "include Dynamic/$v/p$((k + 1)).t3d end"$'\r\n'; printf 'name: kolo\r\n'; } \
      > "dane/Dynamic/$v/p$k.t3d"
  done
  printf 'name: lisc\r\n' > "dane/Dynamic/$v/p20.t3d"
}
model_fanout() {
  local name="text model parts, $1 includes a level, 20 deep"
  wanted "$name" || return 0
  fresh
  model_parts a "$1"
  measure "$name"
}
model_fanout 2
model_fanout 10

# The same in vehicle files: each part includes the next one F times.
vehicle_fanout() {
  local f=$1 k name="vehicle parts, $1 includes a level, 20 deep"
  wanted "$name" || return 0
  fresh
  mkdir -p dane/Dynamic/a
  printf 'cab1model: kab.t3d\r\ninclude c1.inc end\r\n' > dane/Dynamic/a/v.mmd
  printf 'name: d\r\n' > dane/Dynamic/a/kab.t3d
  for ((k = 1; k < 20; k++)); do
    { repeat "$f" "include c$((k + 1)).inc end"$'\r\n'; printf 'ruch: d mov 0\r\n'; } \
      > dane/Dynamic/a/c$k.inc
  done
  printf 'ruch: d rot 0\r\n' > dane/Dynamic/a/c20.inc
  measure "$name"
}
vehicle_fanout 2
vehicle_fanout 10

if wanted "text model part of (p1), 60000-byte parameter"; then
  fresh
  vehicle a m.t3d
  { printf 'include Dynamic/a/part.t3d '; repeat 60000 x; printf ' end\r\nname: kolo\r\n'; } \
    > dane/Dynamic/a/m.t3d
  repeat 32768 '(p1)' > dane/Dynamic/a/part.t3d
  measure "text model part of (p1), 60000-byte parameter"
fi

# Each part passes on its parameter doubled (or ten times): 8 KB of files
# make a 100 MB name, 1.8 KB ask for 10 GB.
param_chain() {
  local name=$1 first=$2 levels=$3 times=$4 k
  wanted "$name" || return 0
  fresh
  mkdir -p dane/Dynamic/a
  { printf 'cab1model: kab.t3d\r\ninclude l1.inc '; repeat "$first" x; printf ' end\r\n'; } \
    > dane/Dynamic/a/v.mmd
  printf 'name: d\r\n' > dane/Dynamic/a/kab.t3d
  for ((k = 1; k < levels; k++)); do
    { printf 'include l%d.inc ' $((k + 1)); repeat "$times" '(p1)'; printf ' end\r\n'; } \
      > dane/Dynamic/a/l$k.inc
  done
  printf 'ruch: (p1) rot 0\r\n' > dane/Dynamic/a/l$levels.inc
  measure "$name"
}
param_chain "vehicle parts doubling (p1) to a 100 MB name" 6000 15 2
param_chain "vehicle parts asking for 10 GB of (p1)" 1000 8 10

if wanted "unclosed { over a 1 GB vehicle file"; then
  fresh
  mkdir -p dane/Dynamic/a
  { printf 'cab1model: kab.t3d\nmainctrl: {\n'; lines 'aaaa rot 1' 1G; } > dane/Dynamic/a/v.mmd
  printf 'name: rot\r\n' > dane/Dynamic/a/kab.t3d
  measure "unclosed { over a 1 GB vehicle file"
fi

if wanted "200 MB vehicle part"; then
  fresh
  mkdir -p dane/Dynamic/a
  printf 'cab1model: kab.t3d\nruch: d mov 0\ninclude part.inc end\n' > dane/Dynamic/a/v.mmd
  lines 'dzwiek: a.wav 1 2' 200M > dane/Dynamic/a/part.inc
  printf 'name: d\r\n' > dane/Dynamic/a/kab.t3d
  measure "included 200 MB vehicle part"
  { printf 'cab1model: kab.t3d\nruch: d mov 0\n'; cat dane/Dynamic/a/part.inc; } > dane/Dynamic/a/v.mmd
  rm dane/Dynamic/a/part.inc
  measure "the same 200 MB vehicle part inline"
fi

rows() {  # rows SIZE: a vehicle file of SIZE bytes of moving parts
  wanted "$1 of aaaa rot 1 lines" || return 0
  fresh
  mkdir -p dane/Dynamic/a
  { printf 'cab1model: kab.t3d\n'; lines 'aaaa rot 1' "$1"; } > dane/Dynamic/a/v.mmd
  printf 'name: rot\r\n' > dane/Dynamic/a/kab.t3d
  measure "$1 of aaaa rot 1 lines"
}
rows 100M
rows 1G

# SIGTERM (a background job ignores SIGINT) one second into 200 vehicles,
# each of whose models fans out to the budget's include opens: how long the
# run takes to stop, and what a second interrupt right after the first gives. (A build without a budget is still
# in the first vehicle then.)
if wanted "interrupt"; then
  fresh
  for ((v = 1; v <= 200; v++)); do model_parts v$v 10; done
  for second in 0 1; do
    for j in $jobs_list; do
      "$cli" --config kirsal.ini --result wynik.txt --quiet --jobs "$j" 2> stderr.txt &
      pid=$!
      sleep 1
      kill -TERM $pid 2> /dev/null || true
      [[ $second = 1 ]] && { kill -TERM $pid 2> /dev/null || true; }
      t0=$(date +%s.%N)
      for ((k = 0; k < timeout_s * 100; k++)); do kill -0 $pid 2> /dev/null || break; sleep 0.01; done
      kill -0 $pid 2> /dev/null && { kill -KILL $pid; echo "(killed)"; }
      wait $pid && status=0 || status=$?
      printf '%-44s jobs %3s  exit %3s  stopped %.2f s after the interrupt, result file %s\n' \
        "SIGTERM$( [[ $second = 1 ]] && echo " twice"), 200 vehicles fanning out" "$j" "$status" \
        "$(echo "$(date +%s.%N) - $t0" | bc -l)" "$( [ -e wynik.txt ] && echo left || echo gone)"
    done
  done
fi

cd / && rm -rf "$data"
