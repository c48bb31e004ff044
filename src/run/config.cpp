#include "run/config.h"

#include "analysis/oczysc_linie.h"
#include "platform/line_reader.h"
#include "platform/path_lookup.h"
#include "platform/utf8.h"

namespace kirsal {

namespace {
constexpr const char* kMsgNieczytelnyIni = "Nie można odczytać pliku kirsal.ini.";
constexpr std::string_view kNaglowekSciezki = "[sciezka_dostepu]";
constexpr std::string_view kNaglowekPoczatkow = "[Poczatki naw plikow kabin pomijanych]";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The whole file; false on a read error.
bool read_whole(InputFile& file, std::string& out) {
  out.resize(file.size());
  std::size_t have = 0;
  while (have < out.size()) {
    const std::int64_t n = file.read_at(have, out.data() + have, out.size() - have);
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return true;
}

}  // namespace

std::string msg_brak_dynamic(const std::string& sciezka_dostepu) {
  return std::string(kMsgBrakDynamic) + " Szukano w folderze: " + sciezka_dostepu;
}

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
  std::string bytes;
  if (!file || !length || !read_whole(*file, bytes)) {
    messages.show_message(kMsgNieczytelnyIni);
    return true;
  }
  file.reset();
  // Today's editors save UTF-8, often with a byte order mark.
  std::string_view text = bytes;
  bool utf8 = text.starts_with(kBom);
  if (utf8)
    text.remove_prefix(kBom.size());
  else
    utf8 = utf8::is_multibyte_text(text);

  std::string sciezka;
  std::vector<std::string> poczatki;
  bool flaga_sciezki = false;
  bool flaga_poczatkow = false;
  for_each_line(text, [&](std::string_view raw) {
    std::string linia = utf8 ? std::string(raw) : codec.decode(raw);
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
  });

  state.poczatki_kabin = std::move(poczatki);
  state.sciezka_dostepu = std::move(sciezka);
  if (!state.sciezka_dostepu.empty() &&
      !fs.folder_exists(folder_dynamic(fs, state.sciezka_dostepu, "Dynamic"))) {
    messages.show_message(msg_brak_dynamic(state.sciezka_dostepu));
    state.sciezka_dostepu.clear();
    return true;
  }
  return false;
}

}  // namespace kirsal
