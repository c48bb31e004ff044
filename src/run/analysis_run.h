#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "run/observer.h"
#include "run/run_state.h"

namespace kirsal {

inline constexpr const char* kFazaCzytanie = "FAZA - Czytanie plików mmd...";
inline constexpr const char* kCzytamPlik = "Czytam plik: ";
/// The message of a run that could not go on, followed by the result file's path.
inline constexpr const char* kBrakPamieci =
    "Za mało pamięci, by dokończyć analizę; plik wyniku nie został zmieniony: ";

struct RunOptions {
  /// The window's check box: a cab whose model file is the main model's is not analysed.
  bool pomijaj_identyczne = true;
  unsigned jobs = 1;  // worker threads; 1 is the plain sequential run
  /// The rules, instead of the configuration's.
  std::optional<Reguly> reguly;
  /// Instead of the whole installation: .mmd files and folders to analyse.
  std::vector<std::string> targets;
  /// Nothing follows the run in this process (kirsal-cli): what it holds is
  /// left for the process's end to take back at once, not freed piece by piece.
  bool last_in_process = false;
};

enum class RunStatus {
  kNoFindings,       // no result file is left: an old one was removed
  kFindings,         // the result file holds this run's lines
  kResultFileError,  // the result file could not be created, written or removed, or another run
                     // writes it; an old one is as it was, or (not removable) still there
  kStopped,          // stopped on request; an old result file is as it was
  kOutOfMemory,      // the run could not go on for lack of memory; an old result file is as it was
};

struct RunOutcome {
  RunStatus status = RunStatus::kNoFindings;
  Reguly reguly = Reguly::kKlasyczne;  // the rules the run checked by
  std::size_t files = 0;               // vehicle files analysed
  std::size_t lines = 0;               // result lines written
  std::size_t models_parsed = 0;
  std::size_t models_read = 0;  // of them, the model files found and read
};

/// One vehicle file checked on its own: its findings and the warnings met on the way.
struct SprawdzonyPojazd {
  std::string sciezka;
  std::vector<Uwaga> uwagi;
  std::vector<std::string> ostrzezenia;
};

/// The vehicle files `pliki` checked again, each as a run with these options
/// checks it, their models read from disk afresh (no run's cache): for a few
/// files after a fix, one after another on this thread. A file no longer
/// there gives nothing, as it has no place in a run. The result file is not
/// touched.
std::vector<SprawdzonyPojazd> sprawdz_pojazdy(const RunState& state, FileSystem& fs,
                                              const Codec& codec,
                                              const std::vector<std::string>& pliki,
                                              bool pomijaj_identyczne, Reguly reguly);

/// The analysis run (the click on "Analiza"): lists the vehicle files, then
/// analyses them and writes their lines in list order, showing the phase and
/// each file to the observer before it.
RunOutcome wykonaj_analize(const RunState& state, FileSystem& fs, const Codec& codec,
                           const Collation& collation, RunObserver& observer,
                           const RunOptions& options = {});

}  // namespace kirsal
