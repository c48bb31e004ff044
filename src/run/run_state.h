#pragma once

#include <string>
#include <vector>

namespace kirsal {

/// What start-up found, held by the main window until the program ends.
/// Folder paths end with the separator. A run only reads it.
struct RunState {
  std::string sciezka_programu;           // program folder
  std::string sciezka_dostepu;            // data folder; empty when none is usable
  std::string plik_wyniku;                // result file
  std::vector<std::string> poczatki_kabin;  // cab file name prefixes not analysed
};

}  // namespace kirsal
