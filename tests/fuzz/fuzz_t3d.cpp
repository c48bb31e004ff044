// The text model reader on any bytes: it must not crash, and it must give
// what the line rules give when the file is read line by line, however the
// reads cut the file.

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
  }
  return 0;
}
