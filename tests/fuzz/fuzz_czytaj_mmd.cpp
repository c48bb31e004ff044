// One whole vehicle on any bytes. The input is a flags byte, then the
// vehicle definition, a text model and a binary model separated by
// "\n=====\n". The text model is written under every model name the vehicle
// gives, the binary model beside those the flags pick. The analysis must not
// crash, must give the same lines with and without the model cache, and must
// write those lines whole to the result file, one line each, and nothing
// anywhere else.

#include <algorithm>

#include "analysis/czytaj_mmd.h"
#include "analysis/e3d_reader.h"
#include "analysis/mmd_reader.h"
#include "analysis/model_cache.h"
#include "analysis/model_lookup.h"
#include "analysis/t3d_reader.h"
#include "fuzz_support.h"
#include "platform/path_lookup.h"
#include "run/result_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kirsal;
  using namespace kirsal::fuzz;
  if (size == 0) return 0;
  const unsigned flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view parts[3];
  for (int k = 0; k < 3; ++k) {
    const std::size_t sep = k < 2 ? rest.find("\n=====\n") : std::string_view::npos;
    parts[k] = rest.substr(0, sep);
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 7);
  }

  const Codec& codec = (flags & 1) ? utf8() : cp1250();
  const std::string kat = "/dane/Dynamic/grupa/lok/";
  const std::string mmd = "lok.mmd";
  const std::string wynik = "/prog/wynik.txt";
  test::FakeFileSystem fs;
  fs.add_folder("/prog/");
  fs.add_file(kat + mmd, std::string(parts[0]));

  const WpisyMmd w = czytaj_wpisy_mmd(fs, codec, kat + mmd, nullptr);
  std::vector<std::pair<std::string, std::string>> written;  // path, bytes
  auto write = [&](const std::string& path, std::string_view bytes) {
    if (fs.has(path)) return;
    fs.add_file(path, std::string(bytes));
    written.emplace_back(path, std::string(bytes));
  };
  const std::string* names[] = {&w.model_glowny, &w.model_kabiny1, &w.model_kabiny2};
  for (int k = 0; k < 3; ++k) {
    if (names[k]->empty()) continue;
    const std::string_view nazwa = nazwa_pliku_modelu(*names[k]);
    if (!(flags & 0x40)) write(resolve_ignoring_case(fs, kat, nazwa), parts[1]);
    const std::string e3d = nazwa_e3d(nazwa);
    if ((flags & (4u << k)) && !e3d.empty()) write(resolve_ignoring_case(fs, kat, e3d), parts[2]);
  }

  OpcjeAnalizy opcje;
  opcje.pomijaj_identyczne = flags & 2;
  if (flags & 0x20) opcje.poczatki_kabin = {"kab", "KABINA_"};

  ModelCache fresh;
  Srodowisko plain{fs, codec, fresh, nullptr};
  auto lines_of = [&](Srodowisko& env) {
    std::vector<std::string> lines;
    for (const Uwaga& u : uwagi_mmd(kat, mmd, opcje, env)) lines.push_back(linia_wyniku(u));
    return lines;
  };
  const auto lines = lines_of(plain);
  // A cache that already holds this vehicle's models gives the same lines.
  ModelCache cache;
  Srodowisko cached{fs, codec, cache, nullptr};
  FUZZ_CHECK(lines_of(cached) == lines);
  FUZZ_CHECK(lines_of(cached) == lines);

  const std::string start = "Plik: " + kat + mmd + " ";
  for (const auto& line : lines) FUZZ_CHECK(line.starts_with(start));
  // At most: one line for the main model's absence or one per prefix entry,
  // and for each cab one line for its absence or one or two per entry.
  const std::size_t cab_rows = w.wpisy_ruchu.size() + 2 * w.wpisy_lampek.size();
  FUZZ_CHECK(lines.size() <= std::max<std::size_t>(1, w.wpisy_anim.size()) +
                                 2 * std::max<std::size_t>(1, cab_rows));

  ModelCache another;
  Srodowisko writing{fs, codec, another, nullptr};
  FUZZ_CHECK(test::write_findings(writing, kat, {mmd}, opcje, wynik));
  std::vector<std::string> written_lines;
  for (const Uwaga& u : uwagi_mmd(kat, mmd, opcje, plain))
    written_lines.push_back(wiersz_wyniku(u, codec));
  FUZZ_CHECK(written_lines.size() == lines.size());
  if (lines.empty()) {
    FUZZ_CHECK(!fs.has(wynik));
  } else {
    // One finding, one line: CR and LF only where the lines end.
    const std::string& bytes = fs.bytes(wynik);
    FUZZ_CHECK(bytes == test::result_bytes(written_lines, codec));
    FUZZ_CHECK(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) ==
               lines.size());
    FUZZ_CHECK(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r')) ==
               lines.size());
  }
  FUZZ_CHECK(fs.bytes(kat + mmd) == parts[0]);
  for (const auto& [path, bytes] : written) FUZZ_CHECK(fs.has(path) && fs.bytes(path) == bytes);
  return 0;
}
