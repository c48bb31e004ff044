#include "analysis/mmd_scanner.h"

#include "analysis/oczysc_linie.h"
#include "analysis/warnings.h"
#include "platform/line_reader.h"

namespace kirsal {

void skanuj_linie_mmd(std::string linia, WpisyMmd& w) {
  oczysc_linie(linia);
  if (linia.empty() || linia.starts_with("//")) return;
  const auto czesci = podziel(linia);
  if (czesci.size() < 2) return;
  const std::string_view klucz = czesci[0];
  // Block syntax "key: { value ... }": the value is the piece after the brace.
  std::string_view wartosc = czesci[1];
  if (wartosc == "{") {
    if (czesci.size() < 3) return;
    wartosc = czesci[2];
  }
  if (w.model_glowny.empty() && contains_ci(linia, "models:")) w.model_glowny = wartosc;
  if (w.model_kabiny1.empty() && contains_ci(linia, "cab1model:")) w.model_kabiny1 = wartosc;
  if (w.model_kabiny2.empty() && contains_ci(linia, "cab2model:")) w.model_kabiny2 = wartosc;
  if (contains_ci(linia, " mov ") || contains_ci(linia, " rot "))
    w.wpisy_ruchu.push_back({std::string(klucz), std::string(wartosc)});
  if (starts_with_ci(klucz, "i-") && klucz.ends_with(':')) {
    w.wpisy_lampek.push_back({std::string(klucz), std::string(wartosc) + "_on", '1'});
    w.wpisy_lampek.push_back({std::string(klucz), std::string(wartosc) + "_off", '2'});
  } else if (starts_with_ci(klucz, "anim") && contains_ci(klucz, "prefix:")) {
    w.wpisy_anim.push_back({std::string(klucz), std::string(wartosc)});
  }
}

WpisyMmd czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                          WarningSink* warnings) {
  WpisyMmd wpisy;
  auto file = fs.open_read(path);
  if (!file) {
    if (warnings) warnings->warning(warning_cannot_read(path));
    return wpisy;
  }
  if (file->size() == 0) return wpisy;
  LineReader reader(*file);
  std::string raw;
  std::string linia;
  while (reader.next(raw)) {
    linia.clear();
    codec.decode_append(raw, linia);
    skanuj_linie_mmd(std::move(linia), wpisy);
    linia = std::string();
  }
  if (reader.failed()) {
    // Half-read entries would give false findings: treat the file as unread.
    if (warnings) warnings->warning(warning_cannot_read(path));
    return WpisyMmd{};
  }
  return wpisy;
}

}  // namespace kirsal
