// The text model reader on any bytes, on every byte scanner path: it must
// not crash, and it must give what the line rules give when the file is read
// line by line, however the reads cut the file. Read with its include lines
// followed (the bytes after a NUL are the file a.t3d of the data folder), it
// must not crash, every path must give the same model and warnings, and
// without include lines it must give what the line rules give.

#include <optional>
#include <string>
#include <vector>

#include "analysis/ascii_ci.h"
#include "analysis/e3d_reader.h"
#include "analysis/model_lookup.h"
#include "analysis/t3d_reader.h"
#include "fuzz_support.h"
#include "platform/byte_scan.h"

namespace kirsal::fuzz {
namespace {

bool same(const Model& a, const std::vector<test::TextModelRow>& b) {
  if (a.liczba() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (a.nazwa(i) != b[i].nazwa || a.selfillum(i) != b[i].selfillum) return false;
  return true;
}

bool same_model(const Model& a, const Model& b) {
  if (a.liczba() != b.liczba()) return false;
  for (std::size_t i = 0; i < a.liczba(); ++i)
    if (a.nazwa(i) != b.nazwa(i) || a.selfillum(i) != b.selfillum(i)) return false;
  return true;
}

}  // namespace
}  // namespace kirsal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kirsal;
  using namespace kirsal::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const Codec* codec : {&cp1250(), &utf8()}) {
    const auto expected = test::text_model_rows(bytes, *codec);
    const std::string_view own = bytes.substr(0, bytes.find('\0'));
    test::FakeFileSystem fs;
    fs.add_file("/d/m.t3d", std::string(own));
    fs.add_file("/d/a.t3d",
                own.size() < bytes.size() ? std::string(bytes.substr(own.size() + 1)) : "");
    const std::string folder = "/d/", path = "/d/m.t3d";
    std::optional<Model> first;
    std::vector<std::string> first_warnings;
    for (const ByteScanPath scan : {ByteScanPath::plain, ByteScanPath::sse2}) {
      if (!use_byte_scan_path(scan)) continue;
      for (bool chopped : {false, true}) {
        auto file = memory_file(bytes, chopped);
        const ParsedModel parsed = parsuj_t3d(file, *codec);
        FUZZ_CHECK(!parsed.read_error);
        const Model& model = parsed.model;
        FUZZ_CHECK(model.wczytano && !model.wczytano_e3d);
        FUZZ_CHECK(same(model, expected));
      }
      test::RecordingWarnings warnings;
      const T3dIncludes includes{fs, folder, path, &warnings};
      auto file = memory_file(own, true);
      const ParsedModel parsed = parsuj_t3d(file, *codec, includes);
      FUZZ_CHECK(!parsed.read_error && parsed.model.wczytano);
      if (!ascii::contains_ci(own, "include"))
        FUZZ_CHECK(same(parsed.model, test::text_model_rows(own, *codec)) &&
                   warnings.texts.empty());
      if (!first) {
        first = parsed.model;
        first_warnings = warnings.texts;
      }
      FUZZ_CHECK(same_model(parsed.model, *first) && warnings.texts == first_warnings);
    }
  }
  return 0;
}
