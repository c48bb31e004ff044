/*
 * Joins fixed Polish phrases with paths exactly as given; sending the text to a WarningSink is
 * left to the caller.
 */
#include "analysis/warnings.h"

namespace kirsal {

std::string warning_cannot_read(const std::string& path) {
  return "Nie można odczytać pliku: " + path;
}

std::string warning_out_of_memory(const std::string& path) {
  return "Za mało pamięci, by odczytać plik: " + path;
}

std::string warning_missing_include(const std::string& path, const std::string& including) {
  std::string text = "Brak pliku dołączanego w ";
  // The including file is named first, reversing the parameter order.
  text.append(including).append(": ").append(path);
  return text;
}

}  // namespace kirsal
