#pragma once
// One vehicle definition file, end to end: scan, read the models, check, and
// the report lines.

#include <string>
#include <vector>

#include "analysis/mmd_scanner.h"
#include "analysis/uwaga.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class ModelCache;
class WarningSink;

struct OpcjeAnalizy {
  bool pomijaj_identyczne = true;
  std::vector<std::string> poczatki_kabin;
  /// The data folder (holding Dynamic), ending with a separator: text models
  /// include files below it. Empty: their include lines are passed over.
  std::string katalog_danych = {};
};

struct Srodowisko {
  FileSystem& fs;
  const Codec& codec;
  ModelCache& cache;  // the models read in this run, shared between its vehicles
  WarningSink* warnings = nullptr;
};

/// The findings for the vehicle file kat + mmd, in the order of their lines.
std::vector<Uwaga> uwagi_mmd(const std::string& kat, const std::string& mmd,
                             const OpcjeAnalizy& opcje, Srodowisko& env);

/// Their report lines (UTF-8, without line end).
std::vector<std::string> analizuj_mmd(const std::string& kat, const std::string& mmd,
                                      const OpcjeAnalizy& opcje, Srodowisko& env);

/// The findings for entries already scanned from that file, in the order of
/// their lines.
std::vector<Uwaga> sprawdz_wpisy_mmd(const std::string& kat, const std::string& mmd,
                                     const WpisyMmd& w, const OpcjeAnalizy& opcje, Srodowisko& env);

}  // namespace kirsal
