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

}  // namespace kirsal
