#include "analysis/uwaga.h"

namespace kirsal {

std::string linia_wyniku(const Uwaga& u) {
  std::string linia = "Plik: " + u.kat + u.mmd;
  switch (u.rodzaj) {
    case RodzajUwagi::kBrakModeluGlownego:
      linia += " Brak definicji głównego modelu lub brak pliku t3d z głównym modelem.";
      break;
    case RodzajUwagi::kBrakModeluKabiny:
      linia +=
          " Brak definicji modelu kabiny lub brak pliku t3d kabiny. Plik t3d z kabina " + u.model;
      break;
    case RodzajUwagi::kBrakSubmodelu:
      linia +=
          " Plik t3d: " + u.model + " Brak submodelu: " + u.submodel + " z wpisu mmd: " + u.klucz;
      break;
    case RodzajUwagi::kSelfIllumFalse:
      linia += " Plik t3d: " + u.model + " Submodel: " + u.submodel + " ma SelfIllum na False";
      break;
    case RodzajUwagi::kSelfIllumTrue:
      linia += " Plik t3d: " + u.model + " Submodel: " + u.submodel + " ma SelfIllum na True";
      break;
    case RodzajUwagi::kBrakModelu:
      linia += " Brak modelu: " + u.model + " z wpisu mmd: " + u.klucz;
      break;
  }
  return linia;
}

}  // namespace kirsal
