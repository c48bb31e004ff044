/*
 * Reads the configuration file into the RunState and finds the data folder's "Dynamic" subfolders.
 * odczyt_ini checks that the file exists, is long enough, can be read and is not UTF-16, and a
 * failure there returns before the state is changed. It then collects the sections line by line
 * into local variables and stores them together. The search for "Dynamic" comes last, since it
 * needs the path just read.
 */
#include "run/config.h"

#include <algorithm>

#include "analysis/oczysc_linie.h"
#include "platform/line_cutter.h"
#include "platform/utf8.h"

namespace kirsal {

namespace {
constexpr const char* kMsgNieczytelnyIni = "Nie można odczytać pliku kirsal.ini.";
constexpr std::string_view kNaglowekSciezki = "[sciezka_dostepu]";
constexpr std::string_view kNaglowekPoczatkow = "[Poczatki naw plikow kabin pomijanych]";
constexpr std::string_view kNaglowekRegul = "[reguly]";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The whole file; false on a read error.
bool read_whole(InputFile& file, std::string& out) {
  // The size reported is only a starting point: one read may return less than asked, so the loop
  // goes on, and a file that ends early is cut to the bytes received.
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

// Saved as Notepad's "Unicode": a byte order mark of either order, or text
// with a NUL beside nearly every character, the ASCII ones at least. A
// configuration in a code page or in UTF-8 holds no NUL at all.
bool is_utf16(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  std::size_t nuls[2] = {0, 0};  // at even and odd offsets
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') ++nuls[i % 2];
  const std::size_t quarter = bytes.size() / 4;
  // ASCII text in little-endian UTF-16 has its NULs at odd offsets: 20 characters make 40 bytes
  // with nuls[1] = 20, above the quarter of 10, and nuls[0] = 0. The factor of 8 demands that one
  // side clearly prevails, so 40 zero bytes, 20 NULs on each side, do not count as UTF-16.
  return (nuls[1] > quarter && nuls[0] * 8 < nuls[1]) ||
         (nuls[0] > quarter && nuls[1] * 8 < nuls[0]);
}

}  // namespace

std::string msg_nieznane_reguly(const std::string& wartosc) {
  return "Nieznane reguły w sekcji [reguly] pliku kirsal.ini: " + wartosc + ". Wpisz " +
         kSlowoKlasyczne + " albo " + kSlowoSymulator + ".";
}

std::string msg_brak_dynamic(const std::string& sciezka_dostepu) {
  return std::string(kMsgBrakDynamic) + " Szukano w folderze: " + sciezka_dostepu;
}

// The path must be empty or end with the separator, because names are appended to it directly. An
// empty one means the current folder.
std::vector<std::string> foldery_dynamic(FileSystem& fs, const std::string& sciezka_dostepu) {
  std::vector<std::string> out;
  // The spelling the listing's paths carry where case does not matter.
  if (fs.ignores_case()) {
    const std::string folder = sciezka_dostepu + "dynamic" + kSeparator;
    if (fs.folder_exists(folder)) out.push_back(folder);
    return out;
  }
  const auto listing = fs.list_folder(sciezka_dostepu.empty() ? std::string(".") : sciezka_dostepu);
  if (!listing) {
    // A data folder that may be entered but not listed: only exact names.
    for (const char* name : {"Dynamic", "dynamic", "DYNAMIC"})
      if (fs.folder_exists(sciezka_dostepu + name + kSeparator)) {
        out.push_back(sciezka_dostepu + name + kSeparator);
        break;
      }
    return out;
  }
  std::vector<std::string> names;
  for (const auto& name : listing->subfolders)
    if (equals_ci(name, "dynamic")) names.push_back(name);
  std::sort(names.begin(), names.end());  // bytes of UTF-8: code-point order
  for (const auto& name : names) out.push_back(sciezka_dostepu + name + kSeparator);
  return out;
}

std::string warning_kilka_dynamic(const std::vector<std::string>& foldery) {
  std::string text =
      "Folder danych ma kilka folderów Dynamic różniących się wielkością liter; "
      "sprawdzane są wszystkie:";
  for (const auto& f : foldery) text += " " + f;
  return text;
}

bool odczyt_ini(RunState& state, const std::string& plik_ini, FileSystem& fs, const Codec& codec,
                MessageSink& messages) {
  if (!fs.file_exists(plik_ini)) {
    messages.show_message(kMsgBrakIni);
    return true;
  }
  const auto length = fs.file_length(plik_ini);
  // A file of 9 bytes is reported as empty, one of 10 is read. An unknown length passes here and
  // is reported as unreadable below.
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
  if (is_utf16(bytes)) {
    messages.show_message(kMsgIniUtf16);
    return true;
  }
  // Today's editors save UTF-8, often with a byte order mark.
  std::string_view text = bytes;
  // The mark has to be removed, or the first line would start with its bytes and a section heading
  // there would not be recognised.
  bool utf8 = text.starts_with(kBom);
  if (utf8)
    text.remove_prefix(kBom.size());
  else
    utf8 = utf8::is_multibyte_text(text);

  std::string sciezka;
  std::vector<std::string> poczatki;
  std::string reguly;
  bool flaga_sciezki = false;
  bool flaga_poczatkow = false;
  bool flaga_regul = false;
  for_each_line(text, LineEnds::of(text), [&](std::string_view raw) {
    std::string linia = utf8 ? std::string(raw) : codec.decode(raw);
    oczysc_linie(linia);
    // Any line in brackets closes the open section, even one with an unknown name, so its lines
    // are not taken as values of the section before it.
    if (linia.starts_with('[') && linia.find(']') != std::string::npos) {
      flaga_sciezki = false;
      flaga_poczatkow = false;
      flaga_regul = false;
    }
    // The values are tested before the headings further down raise their flags, so a heading is
    // not stored as its own value. Here and for the path the first non-empty line is taken and the
    // flag drops; if the section appears twice, the later value wins.
    if (!linia.empty() && flaga_regul) {
      reguly = linia;
      flaga_regul = false;
    }
    if (!linia.empty() && flaga_sciezki) {
      sciezka = linia;
      flaga_sciezki = false;
      if (sciezka.back() != kSeparator) sciezka += kSeparator;
    }
    // This flag stays up until the next bracketed line, so each non-empty line of the section adds
    // one prefix.
    if (!linia.empty() && flaga_poczatkow) poczatki.push_back(linia);
    if (starts_with_ci(linia, kNaglowekSciezki)) flaga_sciezki = true;
    if (starts_with_ci(linia, kNaglowekPoczatkow)) flaga_poczatkow = true;
    if (starts_with_ci(linia, kNaglowekRegul)) flaga_regul = true;
  });

  // Earlier contents of the state are replaced even when a section was absent: the prefixes and
  // the path then become empty and the rules classic.
  state.poczatki_kabin = std::move(poczatki);
  state.sciezka_dostepu = std::move(sciezka);
  state.reguly = Reguly::kKlasyczne;
  state.reguly_nieznane = false;
  if (equals_ci(reguly, kSlowoSymulator)) {
    state.reguly = Reguly::kSymulator;
  } else if (!reguly.empty() && !equals_ci(reguly, kSlowoKlasyczne)) {
    // Start-up shows it, unless the command line names the rules.
    state.reguly_nieznane = true;
    // Written only for an unknown word, so it has a meaning only while reguly_nieznane is set.
    state.reguly_wartosc = reguly;
  }
  if (!state.sciezka_dostepu.empty() && foldery_dynamic(fs, state.sciezka_dostepu).empty()) {
    messages.show_message(msg_brak_dynamic(state.sciezka_dostepu));
    // Callers take an empty path as "no usable data folder". The prefixes and the rules read above
    // stay in the state.
    state.sciezka_dostepu.clear();
    return true;
  }
  return false;
}

}  // namespace kirsal
