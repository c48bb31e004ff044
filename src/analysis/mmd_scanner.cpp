#include "analysis/mmd_scanner.h"

#include <utility>

#include "analysis/ascii_ci.h"
#include "analysis/mmd_entries.h"
#include "analysis/oczysc_linie.h"

namespace kirsal {

namespace {

bool ma_kawalek(std::string_view linia, std::string_view kawalek) {
  for (std::size_t i = 0; i <= linia.size();) {
    std::size_t end = linia.find(' ', i);
    if (end == std::string_view::npos) end = linia.size();
    if (linia.substr(i, end - i) == kawalek) return true;
    i = end + 1;
  }
  return false;
}

}  // namespace

void SkanerMmd::linia(std::string linia, Zrodlo z) {
  oczysc_linie(linia);
  if (linia.empty() || linia.starts_with("//")) return;
  if (w_bloku_) {
    blok_ += ' ';
    blok_ += linia;
    if (ma_kawalek(linia, "}")) {
      w_bloku_ = false;
      logiczna(blok_, zrodlo_bloku_);
    }
    return;
  }
  if (linia == "{" || linia.ends_with(" {")) {
    w_bloku_ = true;
    blok_ = std::move(linia);
    zrodlo_bloku_ = z;
    return;
  }
  logiczna(linia, z);
}

void SkanerMmd::koniec() {
  if (!w_bloku_) return;
  w_bloku_ = false;
  logiczna(blok_, zrodlo_bloku_);
}

void SkanerMmd::logiczna(const std::string& linia, Zrodlo z) {
  if (const int n = sekcja_kabiny(std::string_view(linia).substr(0, linia.find(' '))); n >= 0) {
    if (!sekcje_) {
      // Rows before the first section belong to no cab.
      for (auto& r : w_.wpisy_ruchu) r.kabiny = 0;
      for (auto& r : w_.wpisy_lampek) r.kabiny = 0;
      sekcje_ = true;
    }
    // Cab 1 and cab 2 read on to the next cab 0 section; cab 0 to the next section.
    kabiny_ = n == 0 ? kKabina0 : static_cast<std::uint8_t>((kabiny_ & ~kKabina0) | kKabina(n));
  }
  const std::size_t ruchu = w_.wpisy_ruchu.size();
  const std::size_t lampek = w_.wpisy_lampek.size();
  skanuj_oczyszczona(linia, z, w_);
  if (!sekcje_) return;
  for (std::size_t i = ruchu; i < w_.wpisy_ruchu.size(); ++i) w_.wpisy_ruchu[i].kabiny = kabiny_;
  for (std::size_t i = lampek; i < w_.wpisy_lampek.size(); ++i) w_.wpisy_lampek[i].kabiny = kabiny_;
}

}  // namespace kirsal
