#include "ui/help_text.h"

namespace kirsal::ui {

// One literal per line of the help window, each with its CR LF, left unformatted.
// clang-format off
const char kTekstPomocy[] =
    "Program służy do identyfikacji braku submodeli w plikach t3d, e3d, a które są zadeklarowane w plikach mmd.\r\n"
    "Dodatkową funkcją programu, jest sprawdzanie, czy submodel indykatora (lampki) w pliku t3d, ma odpowiednio\r\n"
    "ustawiony selfillum.\r\n"
    "\r\n"
    "Objawem nie zsynchronizowania deklaracji nazw, może być nie animowanie się ruchomych części lub nie świecenie\r\n"
    "się kontrolek.\r\n"
    "Sprawdzeniu podlegają:\r\n"
    "1) Dla głównego modelu sprawdzane są nazwy submodeli, które maja we wpisie w mmd \"anim\" i \"prefix:\"\r\n"
    "2) Dla plików kabin sprawdzane są nazwy submodeli, które maja we wpisie w mmd \"rot\" lub \"mov\"\r\n"
    "3) Dla plików kabin sprawdzane są nazwy submodeli, które maja we wpisie w mmd \"i-\" (indykatory).\r\n"
    "Dla tych wpisów sprawdzane są submodele, które kończą się na \"_on\" i \"_off\". Brak któregoś z nich,\r\n"
    "spowoduje wygenerowanie błędu.\r\n"
    "4) Dodatkowo dla submodeli indykatorów, tylko w plikach t3d (w e3d już tego nie analizuje), sprawdzany jest dla\r\n"
    "submodelu kończącego się na \"_on\" (jeśli oczywiście w t3d takowy jest), selfillum, czy jest ustawiony na true,\r\n"
    "a dla \"_off\" na false.\r\n"
    "5) Nie rozróżnia wielkości liter przy analizie (nie wiem, czy to dobrze, czy źle, ale w razie czego, mogę to zmienić)\r\n"
    "\r\n"
    "Pliki t3d kabin są identyfikowane jako cab1model i cab2model w plikach mmd. Plik z cab0model jest sprawdzany tylko dla wpisów sekcji cab0definition:.\r\n"
    "\r\n"
    "Uwaga:\r\n"
    "Nie wszystkie wypisane błędy przez program, musza być rzeczywistymi błędami.\r\n"
    "Najczęściej dotyczy to punktów 4 i 5.\r\n"
    "Dla punktu 4, zdarzają się takie modele, że dana lampka w t3d ma tylko np. on a nie występuje off.\r\n"
    "Off jest realizowany poprzez inny submodel. Albo jest off, a nie ma on.\r\n"
    "Dla punktu 5, bywają sytuacje, gdy w stanie spoczynku, lampka ma się świecić (wtedy aktywny jest submodel \"_off\"\r\n"
    "i dla niego ma być selfillum ustawiony na true), a w stanie aktywującym lampkę, lampka ma zgasnąć,\r\n"
    "czyli aktywować się będzie submodel \"on\" i dla niego selfillum ma być ustawiony na flase. Są to raczej wyjątki.\r\n"
    "Ja spotkałem się z tym np. w pojazdach EZT (EN57, EN71, ED72) dotyczący lampki wyłącznika szybkiego.\r\n"
    "W lokomotywach, w stanie spoczynku, lampka jest zgaszona, w EZT zapalona. Czyli lampka ta działa w EZT odwrotnie\r\n"
    "niż w lokomotywach.\r\n"
    "Dlatego, należy dokładnie zbadać dany wypisany błąd przez program.\r\n"
    "\r\n"
    "Instrukcja:\r\n"
    "1) Wgrać program wraz z plikiem ini, do dowolnego katalogu.\r\n"
    "2) Edytować plik kirsal.ini według swoich potrzeb\r\n"
    "3) Uruchomić program\r\n"
    "4) Checbox raczej powinien być zaznaczony\r\n"
    "5) Nacisnąć przycisk Analiza. \r\n"
    "6) Powstanie plik wynik.txt, w którym będzie zawarty wynik analizy przez program.\r\n";
// clang-format on

}  // namespace kirsal::ui
