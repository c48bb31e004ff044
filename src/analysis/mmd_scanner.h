#pragma once
// The vehicle definition file: model names and the entries that name submodels.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class WarningSink;

struct WpisAnim {     // "anim...prefix:" entry
  std::string klucz;  // piece 0
  std::string prefiks;
};

// The cabs that check a row: bit N for cab N. A file without cab sections
// gives every row to cabs 1 and 2.
inline constexpr std::uint8_t kKabina0 = 1, kKabina1 = 2, kKabina2 = 4;
inline constexpr std::uint8_t kKabina(int n) { return static_cast<std::uint8_t>(1u << n); }

struct WpisRuchu {  // line with " mov " or " rot "
  std::string klucz;
  std::string nazwa;
  std::uint8_t kabiny = kKabina1 | kKabina2;
};

struct WpisLampki {  // one of the two rows of an "i-...:" entry
  std::string klucz;
  std::string nazwa;  // value + "_on" / "_off"
  char oczekiwany;    // '1' on row, '2' off row
  std::uint8_t kabiny = kKabina1 | kKabina2;
};

struct WpisyMmd {
  std::string model_glowny;
  std::string model_kabiny1;
  std::string model_kabiny2;
  std::string model_kabiny0;  // the machine room
  std::vector<WpisAnim> wpisy_anim;
  std::vector<WpisRuchu> wpisy_ruchu;
  std::vector<WpisLampki> wpisy_lampek;
};

/// Feeds one decoded line, on its own, to the scanner's six tests.
void skanuj_linie_mmd(std::string linia_utf8, WpisyMmd& wpisy);
/// The same for a line already cleaned, not empty and not a comment.
void skanuj_oczyszczona(std::string_view linia, WpisyMmd& wpisy);
/// Whether a raw line whose keys are ASCII bytes (Codec::ascii_keys_exact)
/// may feed one of the six tests; a line that may not feeds none.
bool moze_zasilic_testy(std::string_view linia);

/// A vehicle file's lines in order, its included files already in place: a
/// line ending in a piece "{" is joined with the lines after it up to one
/// holding a piece "}", and the cab section lines say which cabs get the rows.
class SkanerMmd {
 public:
  explicit SkanerMmd(WpisyMmd& w) : w_(w) {}
  /// The next line, decoded.
  void linia(std::string linia_utf8);
  /// After the last line: a block still open is a line too.
  void koniec();
  /// Whether the lines given so far end inside a block.
  bool w_bloku() const { return w_bloku_; }

 private:
  void logiczna(const std::string& linia);

  WpisyMmd& w_;
  std::string blok_;
  bool w_bloku_ = false;
  bool sekcje_ = false;      // a section line was seen
  std::uint8_t kabiny_ = 0;  // the cabs of the rows from here on, once sections began
};

/// Reads the vehicle definition file at `path`. A file that cannot be read
/// yields no entries and a warning.
WpisyMmd czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                          WarningSink* warnings);
/// The same into `wpisy`, whatever it held dropped and its storage used
/// again: a run reads thousands of vehicle files on each thread.
void czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                      WarningSink* warnings, WpisyMmd& wpisy);

}  // namespace kirsal
