#include "analysis/mmd_entries.h"

#include "analysis/ascii_ci.h"
#include "analysis/oczysc_linie.h"
#include "platform/text.h"

namespace kirsal {

bool moze_zasilic(std::string_view linia) {
  const auto& [pary, ile] = kParyKotwic;
  for (std::size_t i = 0; i + 1 < linia.size(); ++i) {
    const char a = ascii::lower(linia[i]), b = ascii::lower(linia[i + 1]);
    for (std::size_t k = 0; k < ile; ++k)
      if (a == pary[k].first && b == pary[k].second) return true;
  }
  return pierwszy_zasila(linia.substr(nastepny(linia, 0, false)));
}

void skanuj_oczyszczona(std::string_view linia, Zrodlo z, WpisyMmd& w) {
  // Folding keeps each character a character and leaves spaces alone, so
  // the folded line holds a lower-case key exactly where the line holds it
  // in any case, and its first piece is the first piece folded.
  const std::string zlozona = fold_case(linia);
  Kawalki k;
  for (std::size_t i = 0; i < linia.size() && k.ile < 3;) {
    std::size_t end = linia.find(' ', i);
    if (end == std::string_view::npos) end = linia.size();
    k.czesci[k.ile++] = linia.substr(i, end - i);
    i = end + 1;
  }
  const std::string_view zlozona_v = zlozona;
  Cele cele = cele_pierwszego(k.czesci[0], zlozona_v.substr(0, zlozona_v.find(' ')));
  for (const RodzajWpisu& r : kRodzajeWpisow) {
    if (r.jak == Rozpoznanie::kKluczWLinii && zlozona_v.find(r.klucz) != std::string_view::npos)
      cele |= bit(r.cel);
    if (r.jak == Rozpoznanie::kSlowoWSrodku) {
      // " word " with a piece on each side: the cleaned line has no blank at its ends.
      const std::string szukane = " " + std::string(r.klucz) + " ";
      if (zlozona_v.find(szukane) != std::string_view::npos) cele |= bit(r.cel);
    }
  }
  dodaj_wiersze(cele, k, z, w, [](std::string_view piece, std::string& out) { out.assign(piece); });
}

}  // namespace kirsal
