#include "analysis/oczysc_linie.h"

namespace kirsal {

void oczysc_linie(std::string& linia) {
  // One pass in place gives what replacing, trimming and collapsing give:
  // the write position never passes the read position.
  std::size_t w = 0;
  bool pending_space = false;
  for (const char ch : linia) {
    if (ch == ';' || ch == '\t' || ch == ' ') {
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

}  // namespace kirsal
