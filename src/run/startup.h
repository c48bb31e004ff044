#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/text.h"
#include "run/observer.h"
#include "run/run_state.h"

namespace kirsal {

struct StartupResult {
  bool message_shown = false;
  bool analiza_enabled = false;  // a usable data folder is known
};

/// Start-up after the single-instance test: program folder, configuration,
/// result file path. `plik_ini` empty means kirsal.ini in the program folder.
/// `reguly`: the rules named on the command line, over the configuration's.
StartupResult uruchom(RunState& state, const std::string& folder_programu,
                      const std::string& plik_ini, FileSystem& fs, const Codec& codec,
                      MessageSink& messages, std::optional<Reguly> reguly = std::nullopt);

/// Why `plik_wyniku`, named by the user, may not be the result file; empty
/// when it may. The simulator's files are never changed: it may not lie in
/// the data folder however it is reached, through links to its folders or
/// to the file itself, and a file with other names (hard links) may be one
/// of the simulator's.
std::string sprawdz_plik_wyniku(FileSystem& fs, const std::string& plik_wyniku,
                                const std::string& sciezka_dostepu);

}  // namespace kirsal
