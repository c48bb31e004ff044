#pragma once
// The vehicle definition file: model names and the entries that name submodels.

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class WarningSink;

struct WpisAnim {      // "anim...prefix:" entry
  std::string klucz;   // piece 0
  std::string prefiks;
};

struct WpisRuchu {     // line with " mov " or " rot "
  std::string klucz;
  std::string nazwa;
};

struct WpisLampki {    // one of the two rows of an "i-...:" entry
  std::string klucz;
  std::string nazwa;   // value + "_on" / "_off"
  char oczekiwany;     // '1' on row, '2' off row
};

struct WpisyMmd {
  std::string model_glowny;
  std::string model_kabiny1;
  std::string model_kabiny2;
  std::vector<WpisAnim> wpisy_anim;
  std::vector<WpisRuchu> wpisy_ruchu;
  std::vector<WpisLampki> wpisy_lampek;
};

/// Feeds one decoded line to the scanner's six tests: the way for code pages
/// whose bytes cannot be searched for the keys as they are.
void skanuj_linie_mmd(std::string linia_utf8, WpisyMmd& wpisy);

/// Reads the vehicle definition file at `path`. A file that cannot be read
/// yields no entries and a warning.
WpisyMmd czytaj_wpisy_mmd(FileSystem& fs, const Codec& codec, const std::string& path,
                          WarningSink* warnings);

}  // namespace kirsal
