// The vehicle definition scanner on any bytes: it must not crash; the line
// reader must cut the file into the lines the plain splitter gives, however
// the reads cut it; and the scanner must give what its line by line tests
// (blocks and sections too) give for those lines, on every byte scanner path.
// Bytes after a NUL are a second file, a.inc, that the first may include (and
// itself, v.mmd).

#include "analysis/ascii_ci.h"
#include "analysis/mmd_reader.h"
#include "analysis/mmd_scanner.h"
#include "fuzz_support.h"
#include "platform/byte_scan.h"
#include "platform/line_reader.h"

namespace kirsal::fuzz {
namespace {

// The rows and where they stand.
bool same(const WpisyMmd& a, const WpisyMmd& b) {
  if (a.model_glowny != b.model_glowny || a.model_kabiny1 != b.model_kabiny1 ||
      a.model_kabiny2 != b.model_kabiny2 || a.model_kabiny0 != b.model_kabiny0 ||
      a.zrodlo_glownego != b.zrodlo_glownego || a.zrodlo_kabiny1 != b.zrodlo_kabiny1 ||
      a.zrodlo_kabiny2 != b.zrodlo_kabiny2 || a.zrodlo_kabiny0 != b.zrodlo_kabiny0 ||
      a.wpisy_anim.size() != b.wpisy_anim.size() || a.wpisy_ruchu.size() != b.wpisy_ruchu.size() ||
      a.wpisy_lampek.size() != b.wpisy_lampek.size())
    return false;
  for (std::size_t i = 0; i < a.wpisy_anim.size(); ++i)
    if (a.wpisy_anim[i].klucz != b.wpisy_anim[i].klucz ||
        a.wpisy_anim[i].prefiks != b.wpisy_anim[i].prefiks ||
        a.wpisy_anim[i].zrodlo != b.wpisy_anim[i].zrodlo)
      return false;
  for (std::size_t i = 0; i < a.wpisy_ruchu.size(); ++i)
    if (a.wpisy_ruchu[i].klucz != b.wpisy_ruchu[i].klucz ||
        a.wpisy_ruchu[i].nazwa != b.wpisy_ruchu[i].nazwa ||
        a.wpisy_ruchu[i].kabiny != b.wpisy_ruchu[i].kabiny ||
        a.wpisy_ruchu[i].zrodlo != b.wpisy_ruchu[i].zrodlo)
      return false;
  for (std::size_t i = 0; i < a.wpisy_lampek.size(); ++i)
    if (a.wpisy_lampek[i].klucz != b.wpisy_lampek[i].klucz ||
        a.wpisy_lampek[i].nazwa != b.wpisy_lampek[i].nazwa ||
        a.wpisy_lampek[i].oczekiwany != b.wpisy_lampek[i].oczekiwany ||
        a.wpisy_lampek[i].kabiny != b.wpisy_lampek[i].kabiny ||
        a.wpisy_lampek[i].zrodlo != b.wpisy_lampek[i].zrodlo)
      return false;
  return true;
}

void check_shape(const WpisyMmd& w) {
  // Indicator entries fill two rows each: "_on" expecting '1', then "_off" expecting '2'.
  FUZZ_CHECK(w.wpisy_lampek.size() % 2 == 0);
  for (std::size_t i = 0; i < w.wpisy_lampek.size(); i += 2) {
    FUZZ_CHECK(w.wpisy_lampek[i].oczekiwany == '1' && w.wpisy_lampek[i + 1].oczekiwany == '2');
    FUZZ_CHECK(w.wpisy_lampek[i].nazwa.ends_with("_on") &&
               w.wpisy_lampek[i + 1].nazwa.ends_with("_off"));
  }
  for (const auto& wpis : w.wpisy_ruchu) FUZZ_CHECK(!wpis.klucz.empty() && !wpis.nazwa.empty());
  for (const auto& wpis : w.wpisy_ruchu)
    FUZZ_CHECK(wpis.kabiny <= (kKabina0 | kKabina1 | kKabina2));
  for (const auto& wpis : w.wpisy_anim) FUZZ_CHECK(!wpis.klucz.empty() && !wpis.prefiks.empty());
}

}  // namespace
}  // namespace kirsal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kirsal;
  using namespace kirsal::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto [bytes, included] = vehicle_input(input);
  const bool includes = ascii::contains_ci(bytes, "include");
  const auto lines = test::plain_lines(bytes);

  for (bool chopped : {false, true}) {
    auto file = memory_file(bytes, chopped);
    LineReader reader(file);
    std::string line;
    std::size_t n = 0;
    while (reader.next(line)) {
      FUZZ_CHECK(n < lines.size() && line == lines[n]);
      ++n;
      FUZZ_CHECK(reader.at_end() == (n == lines.size()));
    }
    FUZZ_CHECK(!reader.failed());
    FUZZ_CHECK(n == lines.size());
  }

  for (const Codec* codec : {&cp1250(), &utf8()}) {
    WpisyMmd expected;
    SkanerMmd skaner(expected);
    std::uint64_t n = 0;
    for (std::string_view raw : lines) skaner.linia(codec->decode(raw), Zrodlo{0, ++n});
    skaner.koniec();
    test::FakeFileSystem fs;
    fs.add_file("/dane/Dynamic/v/v.mmd", std::string(bytes));
    fs.add_file("/dane/Dynamic/v/a.inc", std::string(included));
    for (const ByteScanPath path : {ByteScanPath::plain, ByteScanPath::sse2}) {
      if (!use_byte_scan_path(path)) continue;
      test::RecordingWarnings warnings;
      const WpisyMmd w = czytaj_wpisy_mmd(fs, *codec, "/dane/Dynamic/v/v.mmd", &warnings);
      if (!includes) FUZZ_CHECK(same(w, expected) && warnings.texts.empty());
      check_shape(w);
    }
    check_shape(expected);

    // The whole input as one line.
    WpisyMmd one;
    SkanerMmd alone(one);
    alone.linia(codec->decode(bytes));
    alone.koniec();
    check_shape(one);
  }
  return 0;
}
