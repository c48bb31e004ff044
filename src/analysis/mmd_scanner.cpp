#include "analysis/mmd_scanner.h"

#include <utility>

#include "analysis/ascii_ci.h"
#include "analysis/mmd_entries.h"
#include "analysis/oczysc_linie.h"
#include "platform/line_cutter.h"
#include "platform/utf8.h"

namespace kirsal {

namespace {

// Counts the pieces "{" and "}" of a cleaned line into `otwarte`, the braces
// open before it; true when a "}" closes the last one. With `otwierajaca`, the
// line that opens the block, a "}" with nothing open is passed over.
bool zamyka(std::string_view linia, std::size_t& otwarte, bool otwierajaca) {
  for (std::size_t i = 0; i <= linia.size();) {
    std::size_t end = linia.find(' ', i);
    if (end == std::string_view::npos) end = linia.size();
    if (end == i + 1 && linia[i] == '{') {
      ++otwarte;
    } else if (end == i + 1 && linia[i] == '}' && otwarte > 0) {
      if (--otwarte == 0 && !otwierajaca) return true;
    }
    i = end + 1;
  }
  return false;
}

// Appends to a joined line, which is kept up to kLongestHeld bytes, cut
// where a UTF-8 character begins.
void dopisz(std::string& blok, std::string_view linia) {
  if (blok.size() < kLongestHeld)
    blok.append(linia.substr(0, utf8::whole_prefix(linia, kLongestHeld - blok.size())));
}

}  // namespace

void SkanerMmd::linia(std::string linia, Zrodlo z) {
  oczysc_linie(linia);
  if (linia.empty() || linia.starts_with("//")) return;
  if (stan_.otwarte > 0) {
    dopisz(stan_.blok, " ");
    dopisz(stan_.blok, linia);
    if (zamyka(linia, stan_.otwarte, false)) logiczna(stan_.blok, stan_.zrodlo_bloku);
    return;
  }
  if (linia == "{" || linia.ends_with(" {")) {
    zamyka(linia, stan_.otwarte, true);
    stan_.blok.clear();
    dopisz(stan_.blok, linia);
    stan_.zrodlo_bloku = z;
    return;
  }
  logiczna(linia, z);
}

void SkanerMmd::koniec() {
  if (stan_.otwarte == 0) return;
  stan_.otwarte = 0;
  logiczna(stan_.blok, stan_.zrodlo_bloku);
}

void SkanerMmd::przywroc(Stan stan) {
  if (!stan.sekcje && stan_.sekcje) {
    // The first section line was among the lines taken back: the rows
    // before it are every cab's again.
    for (auto& r : w_.wpisy_ruchu) r.kabiny = kKabina1 | kKabina2;
    for (auto& r : w_.wpisy_lampek) r.kabiny = kKabina1 | kKabina2;
  }
  stan_ = std::move(stan);
}

void SkanerMmd::logiczna(const std::string& linia, Zrodlo z) {
  if (const int n = sekcja_kabiny(std::string_view(linia).substr(0, linia.find(' '))); n >= 0) {
    if (!stan_.sekcje) {
      // Rows before the first section belong to no cab.
      for (auto& r : w_.wpisy_ruchu) r.kabiny = 0;
      for (auto& r : w_.wpisy_lampek) r.kabiny = 0;
      stan_.sekcje = true;
    }
    // Cab 1 and cab 2 read on to the next cab 0 section; cab 0 to the next section.
    std::uint8_t& kabiny = stan_.kabiny;
    kabiny = n == 0 ? kKabina0 : static_cast<std::uint8_t>((kabiny & ~kKabina0) | kKabina(n));
  }
  const std::size_t ruchu = w_.wpisy_ruchu.size();
  const std::size_t lampek = w_.wpisy_lampek.size();
  skanuj_oczyszczona(linia, z, w_);
  if (!stan_.sekcje) return;
  const std::uint8_t kabiny = stan_.kabiny;
  for (std::size_t i = ruchu; i < w_.wpisy_ruchu.size(); ++i) w_.wpisy_ruchu[i].kabiny = kabiny;
  for (std::size_t i = lampek; i < w_.wpisy_lampek.size(); ++i) w_.wpisy_lampek[i].kabiny = kabiny;
}

}  // namespace kirsal
