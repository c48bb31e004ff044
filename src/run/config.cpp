#include "run/config.h"

#include "analysis/oczysc_linie.h"
#include "platform/line_reader.h"
#include "platform/path_lookup.h"

namespace kirsal {

namespace {
constexpr const char* kMsgNieczytelnyIni = "Nie można odczytać pliku kirsal.ini.";
constexpr std::string_view kNaglowekSciezki = "[sciezka_dostepu]";
constexpr std::string_view kNaglowekPoczatkow = "[Poczatki naw plikow kabin pomijanych]";
}  // namespace

std::string folder_dynamic(FileSystem& fs, const std::string& sciezka_dostepu, const char* spelling) {
  return resolve_folder_ignoring_case(fs, sciezka_dostepu, spelling);
}

bool odczyt_ini(RunState& state, const std::string& plik_ini, FileSystem& fs, const Codec& codec,
                MessageSink& messages) {
  if (!fs.file_exists(plik_ini)) {
    messages.show_message(kMsgBrakIni);
    return true;
  }
  const auto length = fs.file_length(plik_ini);
  if (length && *length < 10) {
    messages.show_message(kMsgPustyIni);
    return true;
  }
  auto file = fs.open_read(plik_ini);
  if (!file || !length) {
    messages.show_message(kMsgNieczytelnyIni);
    return true;
  }

  std::string sciezka;
  std::vector<std::string> poczatki;
  bool flaga_sciezki = false;
  bool flaga_poczatkow = false;
  LineReader reader(*file);
  std::string raw;
  while (reader.next(raw)) {
    std::string linia = codec.decode(raw);
    oczysc_linie(linia);
    if (linia.starts_with('[') && linia.find(']') != std::string::npos) {
      flaga_sciezki = false;
      flaga_poczatkow = false;
    }
    if (!linia.empty() && flaga_sciezki) {
      sciezka = linia;
      flaga_sciezki = false;
      if (sciezka.back() != kSeparator) sciezka += kSeparator;
    }
    if (!linia.empty() && flaga_poczatkow) poczatki.push_back(linia);
    if (starts_with_ci(linia, kNaglowekSciezki)) flaga_sciezki = true;
    if (starts_with_ci(linia, kNaglowekPoczatkow)) flaga_poczatkow = true;
  }
  file.reset();
  if (reader.failed()) {
    messages.show_message(kMsgNieczytelnyIni);
    return true;
  }

  state.poczatki_kabin = std::move(poczatki);
  state.sciezka_dostepu = std::move(sciezka);
  if (!state.sciezka_dostepu.empty() &&
      !fs.folder_exists(folder_dynamic(fs, state.sciezka_dostepu, "Dynamic"))) {
    messages.show_message(kMsgBrakDynamic);
    state.sciezka_dostepu.clear();
    return true;
  }
  return false;
}

}  // namespace kirsal
