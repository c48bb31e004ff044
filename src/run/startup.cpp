/*
 * Fills the run's state at start-up and judges whether a result path may be used. uruchom sets the
 * program folder first, because the default configuration path is built from it, then reads the
 * configuration, settles the rules and enables analysis only with a data folder and known rules.
 */
#include "run/startup.h"

#include "run/config.h"
#include "run/discovery.h"

namespace kirsal {

StartupResult uruchom(RunState& state, const std::string& folder_programu,
                      const std::string& plik_ini, FileSystem& fs, const Codec& codec,
                      MessageSink& messages, std::optional<Reguly> reguly) {
  StartupResult result;
  state.sciezka_programu = folder_programu + kSeparator;
  result.message_shown =
      odczyt_ini(state, plik_ini.empty() ? state.sciezka_programu + "kirsal.ini" : plik_ini, fs,
                 codec, messages);
  // Rules given by the caller also clear reguly_nieznane, so an unknown name in the configuration
  // neither shows a message nor blocks the analysis.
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

std::string sprawdz_plik_wyniku(FileSystem& fs, const std::string& plik_wyniku,
                                const std::string& sciezka_dostepu) {
  const std::vector<std::string> dane{sciezka_dostepu};
  // Its spelling, or where a link in its place leads.
  const std::optional<std::string> real = fs.real_path(plik_wyniku);
  // Both places count: a link outside the data folder may lead into it, and one inside may lead
  // out.
  if (lies_within(fs, plik_wyniku, dane) || (real && lies_within(fs, *real, dane)))
    return "Plik wyniku nie może leżeć w folderze danych symulatora: " + plik_wyniku;
  if (fs.file_length(plik_wyniku) && fs.link_count(plik_wyniku).value_or(1) > 1)
    return "Plik wyniku ma kilka nazw (dowiązania twarde) i może być plikiem z folderu danych "
           "symulatora: " +
           plik_wyniku;
  return {};
}

}  // namespace kirsal
