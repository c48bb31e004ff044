#pragma once
// What the analysis of one vehicle is given: the run's options and the
// run's means (files, code page, models already read, warnings).

#include <string>
#include <vector>

#include "analysis/budget.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal {

class ModelCache;
class WarningSink;

/// Which rules a run checks by: kirsal's classic line tests, or the
/// simulator's own reading and lookups.
enum class Reguly { kKlasyczne, kSymulator };

struct OpcjeAnalizy {
  /// A cab whose model file is the main model's is not analysed.
  bool pomijaj_identyczne = true;
  std::vector<std::string> poczatki_kabin;
  /// The data folder (holding Dynamic), ending with a separator: text models
  /// include files below it. Empty: their include lines are passed over.
  std::string sciezka_dostepu = {};
  Reguly reguly = Reguly::kKlasyczne;
};

struct Srodowisko {
  FileSystem& fs;
  const Codec& codec;
  ModelCache& cache;  // the models read in this run, shared between its vehicles
  WarningSink* warnings = nullptr;
  /// The vehicle's budget, counted from nothing for each vehicle; its stop
  /// request goes to the models read for it, each of which has a budget of its own.
  Budget budget = Budget(kVehicleLimits);
};

}  // namespace kirsal
