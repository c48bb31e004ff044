/*
 * Fills in the fields that findings share and turns a finding into its Polish result line.
 * nowa_uwaga leaves submodel and klucz empty, so set them before linia_wyniku for the kinds whose
 * text quotes them.
 */
#include "analysis/uwaga.h"

namespace kirsal {

Uwaga nowa_uwaga(RodzajUwagi rodzaj, const std::string& kat, const std::string& mmd,
                 const std::string& model, int kabina, const std::string& plik_wpisu,
                 std::uint64_t linia) {
  Uwaga u;
  u.rodzaj = rodzaj;
  u.kat = kat;
  u.mmd = mmd;
  u.model = model;
  u.kabina = kabina;
  u.plik_wpisu = plik_wpisu;
  u.linia = linia;
  return u;
}

std::string linia_wyniku(const Uwaga& u) {
  // kat already ends with its separator: "a/" and "b.mmd" give "Plik: a/b.mmd".
  std::string linia = "Plik: " + u.kat + u.mmd;
  // Without a default, a kind with no case here yields the bare file prefix.
  switch (u.rodzaj) {
    case RodzajUwagi::kBrakModeluGlownego:
      linia += " Brak definicji głównego modelu lub brak pliku t3d z głównym modelem.";
      break;
    case RodzajUwagi::kBrakModeluKabiny:
      // The cab number is left out, so cabs sharing a model name give identical lines.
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
