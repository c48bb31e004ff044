#include "analysis/oczysc_linie.h"

namespace kirsal {

void oczysc_linie(std::string& linia) {
  // One pass gives what the replace-trim-collapse steps give.
  std::string out;
  out.reserve(linia.size());
  bool pending_space = false;
  for (char ch : linia) {
    if (ch == ';' || ch == '\t' || ch == ' ') {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out += ch;
  }
  linia.swap(out);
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
