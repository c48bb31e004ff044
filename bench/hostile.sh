#!/usr/bin/env bash
# Peak memory and time of kirsal-cli on installations that are hostile or
# unlucky rather than large: vehicles that reach one shared model folder
# through "../", zero-filled models (what crashed copies leave behind), a
# vehicle file of one huge line, a binary model of millions of one-letter
# names. Each case is generated, run at each --jobs value and deleted; the big
# files are sparse or streamed, so the disk holds at most about 250 MB.
#
#   bench/hostile.sh CLI [--jobs-list "1 4 15"] [--data DIR] [--big]
#     --big  also 100000 vehicles naming missing models of a 2000-file folder
#
# Prints one line per case and --jobs value: seconds, peak resident memory.
set -euo pipefail

cli=$(realpath "$1"); shift
jobs_list="1 4 $(nproc)"
data="${TMPDIR:-/tmp}/kirsal-hostile"
big=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --jobs-list) jobs_list=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --big) big=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

fresh() {  # a new installation in $data with an empty Dynamic
  rm -rf "$data" && mkdir -p "$data/dane/Dynamic" && cd "$data" || exit 1
  printf '[sciezka_dostepu]\r\ndane\r\n' > kirsal.ini
}

measure() {  # measure NAME: runs the installation in $data at each --jobs value
  local name=$1 j
  for j in $jobs_list; do
    /usr/bin/time -f '%e %M' -o time.txt "$cli" --config kirsal.ini --result wynik.txt --quiet \
      --jobs "$j" 2> stderr.txt && status=0 || status=$?
    read -r secs kb < <(tail -1 time.txt)
    printf '%-44s jobs %3s  exit %3s  %7.2f s  %8.1f MB  %s lines\n' "$name" "$j" "$status" "$secs" \
      "$(echo "$kb / 1024" | bc -l)" "$( [ -f wynik.txt ] && wc -l < wynik.txt || echo 0)"
  done
}

# Vehicles in folders of their own, each naming its text-only model in one
# shared folder through "../": the shared folder is listed for the lookup of
# each binary form that is not there.
shared_folder() {
  local n=$1 k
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

if [[ $big = 1 ]]; then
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

fresh
vehicle a zero.t3d
truncate -s 2G dane/Dynamic/a/zero.t3d
measure "zero-filled 2 GB text model"

fresh
for v in a b c d; do vehicle $v zero.t3d; truncate -s 1G dane/Dynamic/$v/zero.t3d; done
measure "four zero-filled 1 GB text models"

fresh
mkdir -p dane/Dynamic/a
truncate -s 2G dane/Dynamic/a/v.mmd
measure "vehicle file of one 2 GB line"

fresh
vehicle a litery.t3d
{ printf 'nam0\0\0\0\0'; (set +o pipefail; yes a | tr '\n' '\0' | head -c 200M); } > dane/Dynamic/a/litery.e3d
measure "binary model, 200 MB of one-letter names"

cd / && rm -rf "$data"
