#!/usr/bin/env bash
# kirsal-cli's guards that only a POSIX system shows this way: one vehicle
# reached by two paths, a result file locked by another process, several
# spellings of Dynamic side by side, a stderr that nobody reads.
#   run_guards.sh CLI WORK_DIR
set -u
cli=$1 work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fail=0
# expect STATUS STDERR_TEXT -- ARGS...
expect() {
  local want_status=$1 want_err=$2; shift 3
  "$cli" "$@" > out.txt 2> err.txt
  local status=$?
  if [ "$status" != "$want_status" ] || [ "$(cat err.txt)" != "$want_err" ]; then
    echo "kirsal-cli $*: status $status (expected $want_status), stderr:"; cat err.txt
    echo "expected stderr: $want_err"; fail=1
  fi
}
mkdir -p dane2/Dynamic/a dane2/Dynamic/b
printf '[sciezka_dostepu]\r\ndane2\r\n' > dane2.ini
for v in a b; do printf 'models: brak.t3d\r\nanimdrzwiprefix: drzwi\r\n' > dane2/Dynamic/$v/$v.mmd; done

# One vehicle named in two spellings, or by itself and by its folder, is analysed once.
line_a=$(printf 'Plik: dane2/Dynamic/a/a.mmd Brak definicji głównego modelu lub brak pliku t3d z głównym modelem.\r' | iconv -f utf-8 -t cp1250)
for targets in "dane2/Dynamic/a/a.mmd dane2/Dynamic/./a/a.mmd" "dane2/Dynamic/a dane2/Dynamic/a/a.mmd" \
               "dane2/Dynamic/a dane2/Dynamic/b/../a"; do
  # shellcheck disable=SC2086
  expect 1 "" -- --config dane2.ini --result w.txt $targets
  [ "$(cat w.txt)" = "$line_a" ] || { echo "targets $targets gave:"; cat w.txt; fail=1; }
done

# A second run on a result file that a run is writing ends at once and leaves it alone.
printf 'stary\r\n' > stary.txt
flock stary.txt "$cli" --config dane2.ini --result stary.txt > out.txt 2> err.txt; s=$?
[ $s = 2 ] && [ "$(cat err.txt)" = "Plik wyniku jest zapisywany przez inne uruchomienie: stary.txt" ] &&
  [ "$(cat stary.txt)" = $'stary\r' ] || { echo "locked result file: status $s"; cat err.txt; fail=1; }

# Several spellings of Dynamic: all are listed, in code-point order, with one warning; the
# run goes on and finishes its result file when nobody reads stderr any more.
mkdir -p dane3/Dynamic/a dane3/DYNAMIC dane3/dynamic/c
printf '[sciezka_dostepu]\r\ndane3\r\n' > dane3.ini
for v in Dynamic/a/a dynamic/c/c; do printf 'models: brak.t3d\r\nanimdrzwiprefix: drzwi\r\n' > dane3/$v.mmd; done
warning="Folder danych ma kilka folderów Dynamic różniących się wielkością liter; sprawdzane są wszystkie: dane3/DYNAMIC/ dane3/Dynamic/ dane3/dynamic/"
expect 1 "$warning" -- --config dane3.ini --result w.txt
want=$(for v in Dynamic/a/a dynamic/c/c; do
  printf 'Plik: dane3/%s.mmd Brak definicji głównego modelu lub brak pliku t3d z głównym modelem.\r\n' $v
done | iconv -f utf-8 -t cp1250)
[ "$(cat w.txt)" = "$want" ] || { echo "several Dynamic folders gave:"; cat w.txt; fail=1; }
rm -f w.txt pipe && mkfifo pipe && exec 4<>pipe 5>pipe 4<&-   # fd 5: a pipe nobody reads
"$cli" --config dane3.ini --result w.txt 2>&5; s=$?
exec 5>&-
[ $s = 1 ] && [ "$(cat w.txt)" = "$want" ] || { echo "closed stderr: status $s"; fail=1; }

[ $fail = 0 ] && echo ok
exit $fail
