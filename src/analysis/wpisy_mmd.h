#pragma once
// What a vehicle file gives the checks: its model names and its rows, each
// with the place it was read from.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/selfillum.h"

namespace kirsal {

/// Where an entry stands: its line (from 1) in the vehicle file (`plik` 0)
/// or in the included file WpisyMmd::pliki[plik - 1].
struct Zrodlo {
  std::uint32_t plik = 0;
  std::uint64_t linia = 0;
  bool operator==(const Zrodlo&) const = default;
};

// The cabs that check a row: bit N for cab N. A file without cab sections
// gives every row to cabs 1 and 2.
inline constexpr std::uint8_t kKabina0 = 1, kKabina1 = 2, kKabina2 = 4;
inline constexpr std::uint8_t kKabina(int n) { return static_cast<std::uint8_t>(1u << n); }

struct WpisAnim {
  std::string klucz;
  std::string prefiks;
  Zrodlo zrodlo;
};

struct WpisRuchu {
  std::string klucz;
  std::string nazwa;
  std::uint8_t kabiny = kKabina1 | kKabina2;
  Zrodlo zrodlo;
};

/// One of the two rows of a lamp entry.
struct WpisLampki {
  std::string klucz;
  std::string nazwa;  // the value + "_on" / "_off"
  char oczekiwany;    // the selfillum state the row's submodel should have (kSelfIllumOn / Off)
  std::uint8_t kabiny = kKabina1 | kKabina2;
  Zrodlo zrodlo;
};

struct WpisyMmd {
  std::string model_glowny;
  std::string model_kabiny1;
  std::string model_kabiny2;
  std::string model_kabiny0;  // the machine room
  Zrodlo zrodlo_glownego, zrodlo_kabiny1, zrodlo_kabiny2, zrodlo_kabiny0;
  std::vector<WpisAnim> wpisy_anim;
  std::vector<WpisRuchu> wpisy_ruchu;
  std::vector<WpisLampki> wpisy_lampek;
  /// The included files that rows were read from, by full path.
  std::vector<std::string> pliki;

  std::size_t wiersze() const {
    return wpisy_anim.size() + wpisy_ruchu.size() + wpisy_lampek.size();
  }

  /// The full path of the file a row was read from; empty for the vehicle file.
  const std::string& plik_zrodla(const Zrodlo& z) const {
    static const std::string kPlikPojazdu;
    return z.plik == 0 ? kPlikPojazdu : pliki[z.plik - 1];
  }
};

}  // namespace kirsal
