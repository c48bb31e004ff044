#!/usr/bin/env bash
# kirsal-cli interrupted by SIGINT or SIGTERM: one Polish line on stderr,
# exit status 128 + the signal, the old result file as it was and nothing
# left beside it.
#   interrupt.sh CLI PENDING_SIGNAL WORK_DIR
set -u
cli=$1 pending=$2 work=$3
rm -rf "$work" && mkdir -p "$work/dane/Dynamic" && cd "$work" || exit 1
fail=0
printf '[sciezka_dostepu]\r\ndane\r\n' > kirsal.ini
for i in $(seq 1 400); do printf 'animxprefix: x\r\n' > "dane/Dynamic/p$i.mmd"; done
line=" Brak definicji głównego modelu lub brak pliku t3d z głównym modelem."
stopped="Analiza przerwana; plik wyniku nie został zmieniony: wynik.txt"

# The interrupt before the first vehicle file.
for sig in 2 15; do
  for jobs in 1 4; do
    printf 'stary\r\n' > wynik.txt
    "$pending" $sig "$cli" --config kirsal.ini --result wynik.txt --jobs $jobs > out.txt 2> err.txt
    status=$?
    if [ $status != $((128 + sig)) ] || [ "$(cat err.txt)" != "$stopped" ] ||
       [ "$(cat wynik.txt)" != $'stary\r' ] || [ -e wynik.txt.kirsal.tmp ]; then
      echo "signal $sig before the run, --jobs $jobs: status $status, result file $( [ -e wynik.txt ] && cat wynik.txt || echo gone ), stderr:"
      cat err.txt; fail=1
    fi
  done
done

# A second interrupt ends the program at once, with a status of its own.
"$pending" 2,15 "$cli" --config kirsal.ini --result wynik.txt --jobs 1 > out.txt 2> err.txt
status=$?
[ $status = 3 ] && [ ! -s err.txt ] || { echo "a second interrupt: status $status, stderr:"; cat err.txt; fail=1; }

# An interrupt at some point of a run: either the run was stopped (status
# 143, the line, the old result) or it had ended (status 1, the whole result).
"$cli" --config kirsal.ini --result whole.txt --jobs 1 2> /dev/null
[ "$(grep -c "$(printf '%s' "$line" | iconv -f UTF-8 -t CP1250)" whole.txt)" = 400 ] || { echo "the whole run has not 400 lines"; fail=1; }
for round in 1 2 3; do
  printf 'stary\r\n' > wynik.txt
  "$cli" --config kirsal.ini --result wynik.txt --jobs 1 > out.txt 2> err.txt &
  pid=$!
  while [ ! -s wynik.txt.kirsal.tmp ] && kill -0 $pid 2> /dev/null; do :; done
  kill -TERM $pid 2> /dev/null
  wait $pid
  status=$?
  if [ $status = 143 ]; then
    [ "$(cat err.txt)" = "$stopped" ] && [ "$(cat wynik.txt)" = $'stary\r' ] || { echo "stopped run: stderr:"; cat err.txt; fail=1; }
  elif [ $status = 1 ]; then
    cmp -s wynik.txt whole.txt || { echo "a run that ended has a result unlike the whole one"; fail=1; }
  else
    echo "interrupted run: status $status"; cat err.txt; fail=1
  fi
  [ ! -e wynik.txt.kirsal.tmp ] || { echo "the temporary file is left"; fail=1; }
done

# A configuration that cannot be used leaves the old result alone, interrupt or not.
printf 'stary\r\n' > wynik.txt
"$pending" 15 "$cli" --config brak.ini --result wynik.txt > out.txt 2> err.txt
status=$?
[ $status = 2 ] && [ "$(cat wynik.txt)" = $'stary\r' ] || { echo "unusable configuration: status $status"; fail=1; }

[ $fail = 0 ] && echo ok
exit $fail
