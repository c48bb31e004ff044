#pragma once

#include <string>
#include <vector>

#include "analysis/srodowisko.h"

namespace kirsal {

/// What start-up found, kept until the program ends (by the main window, or
/// kirsal-cli). Folder paths end with the separator. A run only reads it; what
/// a run needs of its own (the vehicle list, the skip option) is the run's.
struct RunState {
  std::string sciezka_programu;             // program folder
  std::string sciezka_dostepu;              // data folder; empty when none is usable
  std::string plik_wyniku;                  // result file
  std::vector<std::string> poczatki_kabin;  // cab file name prefixes not analysed
  Reguly reguly = Reguly::kKlasyczne;       // the configuration's rules
  bool reguly_nieznane = false;             // its [reguly] names neither set
  std::string reguly_wartosc;               // ... but this
};

}  // namespace kirsal
