#include "run/startup.h"

#include "run/config.h"

namespace kirsal {

StartupResult uruchom(RunState& state, const std::string& folder_programu,
                      const std::string& plik_ini, FileSystem& fs, const Codec& codec,
                      MessageSink& messages, std::optional<Reguly> reguly) {
  StartupResult result;
  state.sciezka_programu = folder_programu + kSeparator;
  result.message_shown =
      odczyt_ini(state, plik_ini.empty() ? state.sciezka_programu + "kirsal.ini" : plik_ini, fs,
                 codec, messages);
  if (reguly) {
    state.reguly = *reguly;
    state.reguly_nieznane = false;
  } else if (state.reguly_nieznane && !result.message_shown) {
    messages.show_message(msg_nieznane_reguly(state.reguly_wartosc));
    result.message_shown = true;
  }
  state.plik_wyniku = state.sciezka_programu + "wynik.txt";
  result.analiza_enabled = !state.sciezka_dostepu.empty() && !state.reguly_nieznane;
  return result;
}

}  // namespace kirsal
