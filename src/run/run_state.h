#pragma once

#include <string>
#include <vector>

namespace kirsal {

/// What the main window holds from start-up until the program ends. Folder
/// paths end with the separator. The lists grow; nothing is dropped.
struct RunState {
  std::string sciezka_programu;           // program folder
  std::string sciezka_dostepu;            // data folder; empty when none is usable
  std::string plik_wyniku;                // result file
  std::vector<std::string> pliki_mmd;     // vehicle files of the current run
  bool pomijaj_identyczne = false;        // skip a cab whose file is the main model's
  std::vector<std::string> poczatki_kabin;  // cab file name prefixes not analysed
};

}  // namespace kirsal
