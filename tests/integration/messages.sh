#!/usr/bin/env bash
# kirsal-cli's messages and exit status for configurations it cannot use and
# for its own options.   messages.sh CLI WORK_DIR
set -u
cli=$1 work=$2
rm -rf "$work" && mkdir -p "$work/dane/Dynamic" "$work/inny" && cd "$work" || exit 1
fail=0
# expect STATUS STDERR_TEXT -- ARGS...
expect() {
  local want_status=$1 want_err=$2; shift 3
  "$cli" "$@" > out.txt 2> err.txt
  local status=$?
  local err
  err=$(cat err.txt)
  # A folder named in a message ends with the platform's separator: "\" under Wine.
  [[ $want_err == *"Szukano w folderze: "* ]] && err=${err//\\//}
  if [ "$status" != "$want_status" ] || [ "$err" != "$want_err" ]; then
    echo "kirsal-cli $*: status $status (expected $want_status), stderr:"; cat err.txt
    echo "expected stderr: $want_err"; fail=1
  fi
}
printf '[sciezka_dostepu]\r\n' > bez_sciezki.ini           # header without a value, 19 bytes
printf 'x\r\ny\r\nzzz' > dziewiec.ini                      # 9 bytes
printf '[sciezka_dostepu]\r\ninny\r\n' > bez_dynamic.ini
printf '[sciezka_dostepu]\r\ndane\r\n' > dobry.ini
printf '[sciezka_dostepu]\r\ndane\r\n' | iconv -f utf-8 -t utf-16 > utf16.ini   # as Notepad's "Unicode"

expect 2 "Brak pliku kirsal.ini: brak.ini" -- --config brak.ini
expect 2 "Plik kirsal.ini jest pusty." -- --config dziewiec.ini
expect 2 'Plik kirsal.ini jest zapisany w kodowaniu UTF-16, którego program nie czyta. Zapisz go w kodowaniu ANSI lub UTF-8: w Notatniku wybierz "Zapisz jako" i w polu "Kodowanie" wskaż ANSI albo UTF-8.' -- --config utf16.ini
expect 2 "Brak podkatalogu DYNAMIC. Szukano w folderze: inny/" -- --config bez_dynamic.ini
expect 2 "Brak ścieżki dostępu w pliku kirsal.ini (pierwszy niepusty wiersz po [sciezka_dostepu])." -- --config bez_sciezki.ini
expect 2 "Brak podkatalogu DYNAMIC. Szukano w folderze: inny/" -- --config dobry.ini --data inny
expect 0 "" -- --config brak.ini --data dane --result w.txt    # --data needs no configuration file
expect 0 "" -- --config dobry.ini --result w.txt
expect 2 "Brak pliku lub folderu: nie/ma.mmd" -- --config dobry.ini --result w.txt nie/ma.mmd
expect 2 "Nie można utworzyć pliku wyniku: brak/folderu/wynik.txt" -- --config dobry.ini --result brak/folderu/wynik.txt
[ -e w.txt ] && { echo "an empty result file was left behind"; fail=1; }

# The rule set: kirsal.ini's [reguly], --rules over it; an unknown word in either is refused.
printf '[sciezka_dostepu]\r\ndane\r\n[Reguly]\r\n\r\n  Symulator\r\n' > symulator.ini
printf '[sciezka_dostepu]\r\ndane\r\n[reguly]\r\nmoje\r\n' > nieznane.ini
expect 0 "" -- --config symulator.ini --result w.txt
expect 2 "Nieznane reguły w sekcji [reguly] pliku kirsal.ini: moje. Wpisz klasyczne albo symulator." -- --config nieznane.ini --result w.txt
expect 2 "Nieznane reguły w sekcji [reguly] pliku kirsal.ini: moje. Wpisz klasyczne albo symulator." -- --config nieznane.ini --data dane --result w.txt
expect 0 "" -- --config nieznane.ini --rules simulator --result w.txt
"$cli" --rules symulator > out.txt 2> err.txt; s=$?
[ $s = 2 ] && grep -q "^Nieznane reguły: symulator (classic albo simulator)$" err.txt \
  || { echo "--rules symulator: status $s"; cat err.txt; fail=1; }

"$cli" --frobnicate > out.txt 2> err.txt; s=$?
[ $s = 2 ] && grep -q "^Nieznana opcja: --frobnicate$" err.txt && grep -q "^Użycie: kirsal-cli" err.txt \
  || { echo "unknown option: status $s"; cat err.txt; fail=1; }
"$cli" --jobs 0 > out.txt 2> err.txt; s=$?
[ $s = 2 ] && grep -q "^Niepoprawna liczba wątków: 0$" err.txt || { echo "--jobs 0: status $s"; cat err.txt; fail=1; }
"$cli" --help > out.txt 2> err.txt; s=$?
[ $s = 0 ] && grep -q "^Użycie: kirsal-cli" out.txt || { echo "--help: status $s"; cat out.txt err.txt; fail=1; }
"$cli" --version > out.txt 2> err.txt; s=$?
[ $s = 0 ] && grep -Eq "^kirsal-cli [0-9]+\.[0-9]+\.[0-9]+$" out.txt || { echo "--version: status $s"; cat out.txt err.txt; fail=1; }

# A configuration message does not touch an old result file.
printf 'stary\r\n' > stary.txt
expect 2 "Brak pliku kirsal.ini: brak.ini" -- --config brak.ini --result stary.txt
[ "$(cat stary.txt)" = $'stary\r' ] || { echo "old result file changed"; fail=1; }

# Targets and result files that a run must refuse before it touches the old result.
mkdir -p dane2/Dynamic/a dane2/Dynamic/b
printf '[sciezka_dostepu]\r\ndane2\r\n' > dane2.ini
for v in a b; do printf 'models: brak.t3d\r\nanimdrzwiprefix: drzwi\r\n' > dane2/Dynamic/$v/$v.mmd; done
printf 'x\r\n' > dane2/Dynamic/a/model.t3d
printf 'x\r\n' > dane2/poza.mmd
refused() {  # refused STDERR_TEXT ARGS...: exit 2 and stary.txt as it was
  local want=$1; shift
  expect 2 "$want" -- --config dane2.ini --result stary.txt "$@"
  [ "$(cat stary.txt)" = $'stary\r' ] || { echo "old result file changed by: $*"; fail=1; }
}
refused "To nie jest plik pojazdu (.mmd): dane2/Dynamic/a/model.t3d" dane2/Dynamic/a/model.t3d
refused "Poza folderem Dynamic folderu danych: dane2/poza.mmd" dane2/poza.mmd
refused "Poza folderem Dynamic folderu danych: inny" dane2/Dynamic/a inny
refused "Poza folderem Dynamic folderu danych: dane2/Dynamic/.." dane2/Dynamic/..
refused 'Brak pliku lub folderu: a\x1b[31m.mmd' $'a\e[31m.mmd'
expect 2 "Plik wyniku nie może leżeć w folderze danych symulatora: dane2/Dynamic/../w.txt" \
  -- --config dane2.ini --result dane2/Dynamic/../w.txt
[ -e dane2/w.txt ] && { echo "a result file was made in the data folder"; fail=1; }
for opt in --result --config; do
  "$cli" --config dane2.ini $opt "" > out.txt 2> err.txt; s=$?
  [ $s = 2 ] && grep -q "^Pusta wartość opcji $opt$" err.txt || { echo "$opt \"\": status $s"; cat err.txt; fail=1; }
done
"$cli" --help | grep -q -- "--jobs N  *liczba wątków, od 1 do 1024" || { echo "no --jobs range in the usage text"; fail=1; }

[ $fail = 0 ] && echo ok
exit $fail
