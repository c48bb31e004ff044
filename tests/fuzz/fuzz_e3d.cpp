// The binary model reader on any bytes: it must not crash, and it must find
// the names however the reads cut the file: in a well-formed chunk file the
// first names chunk's, in any other file those after the first "nam0"; each
// distinct name once; on every byte scanner path.

#include <set>

#include "analysis/e3d_reader.h"
#include "fuzz_support.h"
#include "platform/byte_scan.h"
#include "platform/line_cutter.h"

namespace kirsal::fuzz {
namespace {

std::uint32_t le32(std::string_view data, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
  return v;
}

bool tag_is(std::string_view data, std::size_t at, std::string_view lower_tag) {
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = data[at + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lower_tag[i]) return false;
  }
  return true;
}

// The whole chain of a chunk file, walked in memory: false when the bytes are
// no such file; else [*from, *to) is the first names chunk's body (empty without one).
bool names_chunk(std::string_view data, std::size_t* from, std::size_t* to) {
  if (data.size() < 8 || !tag_is(data, 0, "e3d0") || le32(data, 4) != data.size()) return false;
  *from = *to = data.size();
  bool found = false;
  std::size_t at = 8;
  while (at < data.size()) {
    if (data.size() - at < 8) return false;
    const std::uint32_t length = le32(data, at + 4);
    if (length < 8 || length > data.size() - at) return false;
    if (!found && tag_is(data, at, "nam0")) {
      found = true;
      *from = at + 8;
      *to = at + length;
    }
    at += length;
  }
  return true;
}

std::vector<std::string> by_the_rules(std::string_view data, const Codec& codec) {
  std::vector<std::string> names;
  std::size_t from = 0, to = data.size();
  const bool chunk = names_chunk(data, &from, &to);
  if (!chunk) {
    const auto folded = [&](std::size_t i) {
      return codec.folded_ascii(static_cast<unsigned char>(data[i]));
    };
    std::size_t marker = std::string_view::npos;
    for (std::size_t i = 0; i + 4 <= data.size(); ++i)
      if (folded(i) == 'n' && folded(i + 1) == 'a' && folded(i + 2) == 'm' &&
          folded(i + 3) == '0') {
        marker = i;
        break;
      }
    if (marker == std::string_view::npos) return names;
    from = marker + 8;
    to = data.size();
  }
  // Each name once, each up to its first kLongestHeld bytes.
  std::set<std::string> seen;
  auto add = [&](const std::string& piece) {
    std::string name = codec.decode(piece.substr(0, kLongestHeld));
    if (seen.insert(name).second) names.push_back(std::move(name));
  };
  int empty = 0;
  std::string piece;
  for (std::size_t i = from; i < to; ++i) {
    if (data[i] != '\0') {
      piece += data[i];
    } else if (!piece.empty()) {
      add(piece);
      piece.clear();
    } else if (!chunk && ++empty == 3) {
      // After a marker the list ends at the third empty piece; in a names
      // chunk, at the chunk's end.
      return names;
    }
  }
  if (!piece.empty()) add(piece);
  return names;
}

void check(std::string_view bytes) {
  for (const Codec* codec : {&cp1250(), &utf8()}) {
    const auto expected = by_the_rules(bytes, *codec);
    for (const auto [chopped, path] :
         {std::pair{false, ByteScanPath::plain}, std::pair{true, ByteScanPath::plain},
          std::pair{false, ByteScanPath::sse2}, std::pair{true, ByteScanPath::sse2}}) {
      if (!use_byte_scan_path(path)) continue;
      auto file = memory_file(bytes, chopped);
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
}

}  // namespace
}  // namespace kirsal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kirsal;
  using namespace kirsal::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(bytes);
  // Most changes to a chunk file change its size: also as its header would
  // say, so that the chains behind it are walked too.
  if (size >= 8) {
    std::string fixed(bytes);
    for (int i = 0; i < 4; ++i) fixed[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    if (fixed != bytes) check(fixed);
  }
  return 0;
}
