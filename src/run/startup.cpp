#include "run/startup.h"

#include "run/config.h"

namespace kirsal {

StartupResult uruchom(RunState& state, const std::string& folder_programu,
                      const std::string& plik_ini, FileSystem& fs, const Codec& codec,
                      MessageSink& messages) {
  StartupResult result;
  state.sciezka_programu = folder_programu + kSeparator;
  result.message_shown =
      odczyt_ini(state, plik_ini.empty() ? state.sciezka_programu + "kirsal.ini" : plik_ini, fs,
                 codec, messages);
  state.plik_wyniku = state.sciezka_programu + "wynik.txt";
  result.analiza_enabled = !state.sciezka_dostepu.empty();
  return result;
}

}  // namespace kirsal
