// The simulator's token reader on any bytes: the tokens must be those the
// byte-by-byte reference cuts (for a file that includes nothing and holds no
// (pN)), their places must lie in the file, and a whole vehicle under the
// simulator's rules must not crash. Bytes after a NUL are a second file,
// a.inc, that the first may include (and itself, v.mmd), and a model m.t3d
// that every model name finds.

#include "analysis/ascii_ci.h"
#include "analysis/model_cache.h"
#include "analysis/sim_reader.h"
#include "analysis/sim_tokens.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kirsal;
  using namespace kirsal::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto [bytes, included] = vehicle_input(input);

  test::FakeFileSystem fs;
  const std::string kat = "/dane/Dynamic/v/";
  fs.add_file(kat + "v.mmd", std::string(bytes));
  fs.add_file(kat + "a.inc", std::string(included));
  fs.add_file(kat + "m.t3d", "name: a\r\nname: b_on\r\n");

  WpisyMmd zrodla;
  Budget budget(kVehicleLimits);
  sim::PlikiPojazdu pliki(fs, kat + "v.mmd", nullptr, zrodla, budget);
  sim::Tokeny tokeny(pliki, nullptr);
  std::vector<std::string> got;
  sim::Token t;
  for (unsigned k = 0; tokeny.nastepny(t, k % 4); ++k) {
    got.emplace_back(t.tekst);
    FUZZ_CHECK(t.pozycja.plik != nullptr);
    FUZZ_CHECK(t.pozycja.od < t.pozycja.plik->tekst().size());
    FUZZ_CHECK(t.pozycja.zrodlo().linia >= 1);
    if (k % 4 == 0) {
      for (const char c : t.tekst)
        FUZZ_CHECK(input.find('"') != std::string_view::npos ||
                   (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';'));
    }
  }
  const bool plain = !ascii::contains_ci(bytes, "include") &&
                     bytes.find("(p") == std::string_view::npos &&
                     bytes.find_first_of(",()") == std::string_view::npos;
  if (plain) FUZZ_CHECK(got == test::simulator_tokens(bytes));

  for (const bool pomijaj : {false, true}) {
    ModelCache cache;
    test::RecordingWarnings warnings;
    Srodowisko env{fs, cp1250(), cache, &warnings};
    const OpcjeAnalizy opcje{pomijaj, {"k"}, "/dane/", Reguly::kSymulator};
    for (const Uwaga& u : uwagi_symulatora(kat, "v.mmd", opcje, env)) {
      FUZZ_CHECK(u.kat == kat && u.mmd == "v.mmd");
      FUZZ_CHECK(!linia_wyniku(u).empty());
    }
  }
  return 0;
}
