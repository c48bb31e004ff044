#include "analysis/warnings.h"

namespace kirsal {

std::string warning_cannot_read(const std::string& path) {
  return "Nie można odczytać pliku: " + path;
}

}  // namespace kirsal
