#!/usr/bin/env bash
# kirsal-cli's guards that only a POSIX system shows this way: one vehicle
# reached by two paths, a result file locked by another process or killed
# while it writes, a result that is a link to a vehicle file, included files
# that are pipes, folders or devices, many workers in little memory, several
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

# A second run on a result file that a run is writing ends at once and leaves it alone; the
# lock is the temporary file's, so a result removed meanwhile changes nothing.
in_use="Plik wyniku jest zapisywany przez inne uruchomienie: stary.txt"
printf 'stary\r\n' > stary.txt
flock stary.txt.kirsal.tmp "$cli" --config dane2.ini --result stary.txt > out.txt 2> err.txt; s=$?
[ $s = 2 ] && [ "$(cat err.txt)" = "$in_use" ] &&
  [ "$(cat stary.txt)" = $'stary\r' ] || { echo "locked result file: status $s"; cat err.txt; fail=1; }
flock stary.txt.kirsal.tmp sh -c 'rm stary.txt; "$0" --config dane2.ini --result stary.txt' "$cli" > out.txt 2> err.txt; s=$?
[ $s = 2 ] && [ "$(cat err.txt)" = "$in_use" ] && [ ! -e stary.txt ] ||
  { echo "locked result file, removed: status $s"; cat err.txt; fail=1; }
rm -f stary.txt.kirsal.tmp

# Killed while it writes: the old result stays whole; the next run takes over the
# temporary file it left and leaves nothing beside its result.
mkdir -p dane4/Dynamic
printf '[sciezka_dostepu]\r\ndane4\r\n' > dane4.ini
for i in $(seq 1 3000); do printf 'animxprefix: x\r\nanimyprefix: y\r\n' > "dane4/Dynamic/p$i.mmd"; done
"$cli" --config dane4.ini --result whole.txt --jobs 1 2> /dev/null
for round in 1 2 3; do
  printf 'stary\r\n' > w.txt
  "$cli" --config dane4.ini --result w.txt --jobs 1 2> /dev/null &
  pid=$!
  while [ "$(stat -c %s w.txt.kirsal.tmp 2> /dev/null || echo 0)" -lt $((round * 20000)) ] &&
        kill -0 $pid 2> /dev/null; do :; done
  kill -KILL $pid 2> /dev/null
  wait $pid
  [ "$(cat w.txt)" = $'stary\r' ] || cmp -s w.txt whole.txt ||
    { echo "killed run, round $round: the result is neither the old one nor whole"; fail=1; }
done
expect 1 "" -- --config dane4.ini --result w.txt --jobs 4
cmp -s w.txt whole.txt && [ ! -e w.txt.kirsal.tmp ] || { echo "the run after a killed one"; fail=1; }

# A result file that is a link to a vehicle file, or another name of one, is refused and
# the vehicle file stays as it was.
vehicle=$(cat dane2/Dynamic/a/a.mmd)
ln -s dane2/Dynamic/a/a.mmd link.txt
ln dane2/Dynamic/a/a.mmd hard.txt
expect 2 "Plik wyniku nie może leżeć w folderze danych symulatora: link.txt" -- \
  --config dane2.ini --result link.txt
expect 2 "Plik wyniku ma kilka nazw (dowiązania twarde) i może być plikiem z folderu danych symulatora: hard.txt" -- \
  --config dane2.ini --result hard.txt
[ "$(cat dane2/Dynamic/a/a.mmd)" = "$vehicle" ] && [ -L link.txt ] || { echo "a linked vehicle file changed"; fail=1; }

# Included files that are a pipe (which nobody writes: opened, it would hold the run), a folder
# or a device cannot be read; they are not missing.
mkdir -p dane6/Dynamic/v && printf '[sciezka_dostepu]\r\ndane6\r\n' > dane6.ini
mkfifo dane6/Dynamic/v/rura.inc dane6/rura.t3d && mkdir dane6/Dynamic/v/folder.inc
ln -s /dev/null dane6/Dynamic/v/urzadzenie.inc
printf 'cab1model: k.t3d\r\ninclude rura.inc end\r\ninclude folder.inc end\r\ninclude urzadzenie.inc end\r\nruch: a mov 1\r\nruch: b mov 1\r\n' > dane6/Dynamic/v/v.mmd
printf 'name: a\r\ninclude rura.t3d end\r\n' > dane6/Dynamic/v/k.t3d
expect 1 "$(for f in Dynamic/v/rura.inc Dynamic/v/folder.inc Dynamic/v/urzadzenie.inc rura.t3d; do
              echo "Nie można odczytać pliku: dane6/$f"; done)" -- --config dane6.ini --result w6.txt
[ "$(cat w6.txt)" = $'Plik: dane6/Dynamic/v/v.mmd Plik t3d: k.t3d Brak submodelu: b z wpisu mmd: ruch:\r' ] ||
  { echo "includes that cannot be read gave:"; cat w6.txt; fail=1; }

# Many workers in little memory (ulimit -v): never a crash. The run ends with the whole result,
# or with vehicle files dropped and named in warnings (never a line the whole run has not; with
# every one dropped, no result), or, when it cannot go on, with status 2 and the old result;
# nothing is left beside it. A program that needs more address space than that to start at all
# (a sanitizer's) is not tried.
if ( ulimit -v 150000; "$cli" --version ) > /dev/null 2>&1; then
  mkdir -p dane5/Dynamic
  printf '[sciezka_dostepu]\r\ndane5\r\n' > dane5.ini
  model=$(for i in $(seq 1 100); do printf 'name: s%d\r\nselfillum: true\r\n' $i; for j in $(seq 1 400); do printf '1.0 2.0 3.0\r\n'; done; done)
  for f in $(seq 1 30); do
    mkdir -p dane5/Dynamic/f$f
    printf '%s' "$model" > dane5/Dynamic/f$f/Model.t3d
    for v in $(seq 1 10); do
      printf 'models: model.t3d\r\nanims5prefix: s5\r\nanimbrakprefix: brak\r\ncab1model: model.t3d\r\ni-lamp: s7\r\n' > dane5/Dynamic/f$f/v$v.mmd
    done
  done
  "$cli" --config dane5.ini --result whole5.txt --jobs 4 2> /dev/null
  for limit in 100000 200000 250000 300000 400000 600000 800000; do
    printf 'stary\r\n' > w5.txt
    ( ulimit -v $limit; "$cli" --config dane5.ini --result w5.txt --jobs 64 ) > /dev/null 2> err5.txt; s=$?
    dropped=$(grep -c '^Za mało pamięci, by odczytać plik: ' err5.txt)
    case $s in
      0) [ ! -e w5.txt ] && [ "$dropped" -gt 0 ] ||
           { echo "ulimit -v $limit: no findings, with $dropped files dropped"; fail=1; } ;;
      1) [ -z "$(comm -23 <(sort w5.txt) <(sort whole5.txt))" ] &&
           { cmp -s w5.txt whole5.txt || [ "$dropped" -gt 0 ]; } ||
           { echo "ulimit -v $limit: lines lost without a warning, or not the whole run's"; fail=1; } ;;
      2) [ "$(cat w5.txt)" = $'stary\r' ] &&
           [ "$(tail -1 err5.txt)" = "Za mało pamięci, by dokończyć analizę; plik wyniku nie został zmieniony: w5.txt" ] ||
           { echo "ulimit -v $limit: a run that could not go on"; tail -3 err5.txt; fail=1; } ;;
      *) echo "ulimit -v $limit: status $s"; head -3 err5.txt; fail=1 ;;
    esac
    [ ! -e w5.txt.kirsal.tmp ] || { echo "ulimit -v $limit: the temporary file is left"; fail=1; }
  done
fi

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
