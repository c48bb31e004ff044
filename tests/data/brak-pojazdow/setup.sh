mkdir -p dane/Dynamic/pusty/folder
# an old result file goes when the run finds nothing
printf 'stary wiersz\r\n' > wynik.txt
