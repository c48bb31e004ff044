// The text model reader on any bytes: it must not crash, and it must give
// what the line rules give when the file is read line by line, however the
// reads cut the file. Read with its include lines followed (the bytes after
// a NUL are the file a.t3d of the data folder), it must not crash, and
// without include lines it must give the same.

#include "analysis/ascii_ci.h"
#include "analysis/model_reader.h"
#include "fuzz_support.h"

namespace kirsal::fuzz {
namespace {

bool same(const Model& a, const std::vector<test::TextModelRow>& b) {
  if (a.liczba() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (a.nazwa(i) != b[i].nazwa || a.selfillum(i) != b[i].selfillum) return false;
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
    for (bool chopped : {false, true}) {
      auto file = memory_file(bytes, chopped);
      const ParsedModel parsed = parsuj_t3d(file, *codec);
      FUZZ_CHECK(!parsed.read_error);
      const Model& model = parsed.model;
      FUZZ_CHECK(model.wczytano && !model.wczytano_e3d);
      FUZZ_CHECK(same(model, expected));
    }
    const std::string_view own = bytes.substr(0, bytes.find('\0'));
    test::FakeFileSystem fs;
    fs.add_file("/d/m.t3d", std::string(own));
    fs.add_file("/d/a.t3d",
                own.size() < bytes.size() ? std::string(bytes.substr(own.size() + 1)) : "");
    const std::string folder = "/d/", path = "/d/m.t3d";
    test::RecordingWarnings warnings;
    const T3dIncludes includes{fs, folder, path, &warnings};
    auto file = memory_file(own, true);
    const ParsedModel parsed = parsuj_t3d(file, *codec, includes);
    FUZZ_CHECK(!parsed.read_error && parsed.model.wczytano);
    if (!ascii::contains_ci(own, "include"))
      FUZZ_CHECK(same(parsed.model, test::text_model_rows(own, *codec)) && warnings.texts.empty());
  }
  return 0;
}
