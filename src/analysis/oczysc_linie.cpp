/*
 * Blanks are squeezed out of a line in place, and a line is cut into pieces either after that
 * cleaning or straight from its raw bytes, with the same pieces both ways.
 */
#include "analysis/oczysc_linie.h"

namespace kirsal {

void oczysc_linie(std::string& linia) {
  // One pass in place gives what replacing, trimming and collapsing give:
  // the write position never passes the read position.
  std::size_t w = 0;
  bool pending_space = false;
  for (const char ch : linia) {
    if (czy_odstep(ch)) {
      // Blanks before the first kept byte leave this false, and a run at the end is never written
      // out, so both ends come out trimmed: ";; a\t;b;" becomes "a b".
      pending_space = w > 0;
      continue;
    }
    if (pending_space) linia[w++] = ' ';
    pending_space = false;
    linia[w++] = ch;
  }
  linia.resize(w);
}

std::vector<std::string_view> podziel(std::string_view linia) {
  std::vector<std::string_view> czesci;
  std::size_t i = 0;
  while (i < linia.size()) {
    std::size_t end = linia.find(' ', i);
    if (end == std::string_view::npos) end = linia.size();
    if (end > i) czesci.push_back(linia.substr(i, end - i));
    i = end + 1;
  }
  return czesci;
}

std::size_t nastepny(std::string_view linia, std::size_t i, bool odstep) {
  while (i < linia.size() && czy_odstep(linia[i]) != odstep) ++i;
  return i;
}

std::string_view kawalek_surowy(std::string_view linia, std::size_t k) {
  for (std::size_t i = nastepny(linia, 0, false); i < linia.size();) {
    const std::size_t end = nastepny(linia, i, true);
    if (k-- == 0) return linia.substr(i, end - i);
    i = nastepny(linia, end, false);
  }
  return {};
}

}  // namespace kirsal
