// The binary model reader on any bytes: it must not crash, and it must find
// the first "nam0" and the names after it however the reads cut the file,
// on every byte scanner path.

#include "analysis/model_reader.h"
#include "fuzz_support.h"
#include "platform/byte_scan.h"

namespace kirsal::fuzz {
namespace {

std::vector<std::string> by_the_rules(std::string_view data, const Codec& codec) {
  std::vector<std::string> names;
  const auto folded = [&](std::size_t i) {
    return codec.folded_ascii(static_cast<unsigned char>(data[i]));
  };
  std::size_t marker = std::string_view::npos;
  for (std::size_t i = 0; i + 4 <= data.size(); ++i)
    if (folded(i) == 'n' && folded(i + 1) == 'a' && folded(i + 2) == 'm' && folded(i + 3) == '0') {
      marker = i;
      break;
    }
  if (marker == std::string_view::npos) return names;
  int empty = 0;
  std::string piece;
  for (std::size_t i = marker + 8; i < data.size(); ++i) {
    if (data[i] != '\0') {
      piece += data[i];
    } else if (!piece.empty()) {
      names.push_back(codec.decode(piece));
      piece.clear();
    } else if (++empty == 3) {
      return names;
    }
  }
  if (!piece.empty()) names.push_back(codec.decode(piece));
  return names;
}

}  // namespace
}  // namespace kirsal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kirsal;
  using namespace kirsal::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const Codec* codec : {&cp1250(), &utf8()}) {
    const auto expected = by_the_rules(bytes, *codec);
    for (const auto [chopped, path] : {std::pair{false, ByteScanPath::plain},
                                       std::pair{true, ByteScanPath::plain},
                                       std::pair{false, ByteScanPath::sse2},
                                       std::pair{true, ByteScanPath::sse2}}) {
      if (!use_byte_scan_path(path)) continue;
      MemoryFile file(bytes, chopped);
      const ParsedModel parsed = parsuj_e3d(file, *codec);
      FUZZ_CHECK(!parsed.read_error);
      const Model& model = parsed.model;
      FUZZ_CHECK(model.wczytano && model.wczytano_e3d);
      FUZZ_CHECK(model.liczba() == expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(model.nazwa(i) == expected[i]);
        FUZZ_CHECK(model.selfillum(i) == 0);
      }
    }
  }
  return 0;
}
