#pragma once
// What the model tests share: a model's rows in one comparable line, reading
// one through the run's lookup, and the shapes of binary model files.

#include <string>

#include "analysis/model.h"
#include "analysis/model_cache.h"
#include "analysis/model_lookup.h"
#include "test_support.h"

namespace kirsal::test {

using namespace std::string_literals;

inline const std::string kKat = "/d/Dynamic/lok/";

/// "(brak)" when no model file was read, else the form and the rows,
/// each with "=1" / "=2" for a selfillum state.
inline std::string opis(const Model& m) {
  if (!m.wczytano) return "(brak)";
  std::string s = m.wczytano_e3d ? "e3d:" : "t3d:";
  for (std::size_t i = 0; i < m.liczba(); ++i) {
    if (i > 0) s += "|";
    s += m.nazwa(i);
    if (m.selfillum(i)) s += "="s + m.selfillum(i);
  }
  return s;
}

/// The model `plik_modelu` of the vehicle folder kKat, as a run reads it;
/// text models include their parts below `dane` (none when empty).
inline std::shared_ptr<const Model> model_of(FakeFileSystem& fs, ModelCache& cache,
                                             const std::string& plik_modelu,
                                             RecordingWarnings* warnings = nullptr,
                                             const std::string& dane = {}) {
  Srodowisko env{fs, cp1250(), cache, warnings};
  OpcjeAnalizy opcje;
  opcje.sciezka_dostepu = dane;
  return czytaj_model(env, kKat, plik_modelu, opcje);
}

inline std::string read(FakeFileSystem& fs, const std::string& plik_modelu,
                        RecordingWarnings* warnings = nullptr) {
  ModelCache cache;
  return opis(*model_of(fs, cache, plik_modelu, warnings));
}

inline std::string filler(std::size_t n) { return std::string(n, 'x'); }

/// Sizes the readers may read a file in; lines and markers are cut at each.
inline const std::size_t kReadSizes[] = {64 * 1024, 128 * 1024, 256 * 1024, 1024 * 1024};

/// A binary model: `before`, the marker, four bytes that are skipped, the names area.
inline std::string e3d(const std::string& before, const std::string& names,
                       const std::string& marker = "nam0") {
  return before + marker + "\x01\x02\x03\x04"s + names;
}

}  // namespace kirsal::test
