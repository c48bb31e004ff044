// The binary model: a chunk file's names chunk, found from the chunk heads;
// in any other file the names follow the first "nam0" marker.

#include "analysis/e3d_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/byte_buffer.h"
#include "platform/byte_scan.h"
#include "platform/line_cutter.h"

namespace kirsal {

namespace {

constexpr std::size_t kBlock = 128 * 1024;  // fits the cache (bench/notes-2026.md)

// Where a search through the file ended.
struct Found {
  std::int64_t at = -1;     // the offset found, or -1 for none
  bool read_error = false;  // a read failed first
};

// The first "nam0" (any case) in the file. A marker that straddles two
// reads is found: each read keeps the last three bytes.
Found find_marker(InputFile& file, const Codec& codec, ByteBuffer& buf) {
  std::uint64_t base = 0;  // file offset of buf[0]
  std::size_t keep = 0;    // bytes carried from the previous read
  const std::uint64_t size = file.size();
  while (base + keep < size) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - (base + keep)));
    buf.resize(keep + want);
    const std::int64_t n = file.read_at(base + keep, buf.data() + keep, want);
    if (n < 0) return {-1, true};
    if (n == 0) break;
    const std::size_t len = keep + static_cast<std::size_t>(n);
    const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
    auto is_marker_at = [&](std::size_t i) {
      return codec.folded_ascii(p[i]) == 'n' && codec.folded_ascii(p[i + 1]) == 'a' &&
             codec.folded_ascii(p[i + 2]) == 'm' && codec.folded_ascii(p[i + 3]) == '0';
    };
    if (codec.ascii_keys_exact()) {
      if (const std::size_t at = find_nam0(std::string_view(buf.data(), len)); at < len)
        return {static_cast<std::int64_t>(base + at), false};
    } else {
      for (std::size_t i = 0; i + 4 <= len; ++i)
        if (is_marker_at(i)) return {static_cast<std::int64_t>(base + i), false};
    }
    keep = len < 3 ? len : 3;
    std::memmove(buf.data(), buf.data() + len - keep, keep);
    base += len - keep;
  }
  return {};
}

enum class Read { kAll, kEnded, kFailed };

// Reads exactly `n` bytes at `at` (a read may come back short), unless the
// file ends first or a read fails.
Read read_exact(InputFile& file, std::uint64_t at, char* p, std::size_t n) {
  while (n > 0) {
    const std::int64_t got = file.read_at(at, p, n);
    if (got < 0) return Read::kFailed;
    if (got == 0) return Read::kEnded;
    at += static_cast<std::uint64_t>(got);
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return Read::kAll;
}

std::uint32_t le32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// A chunk tag is bytes of the format, not text: ASCII letters in any case.
bool is_tag(const char* p, std::string_view lower_tag) {
  for (std::size_t i = 0; i < 4; ++i) {
    char c = p[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_tag[i]) return false;
  }
  return true;
}

struct NamesArea {
  std::uint64_t from = 0, to = 0;  // file offsets of the names' first byte and the area's end
};

// Real models have a handful of chunks, each head read by itself. A chain of
// more is read on in blocks, so that a file of millions of tiny chunks costs
// a few thousand reads and not millions.
constexpr int kHeadsReadAlone = 256;
constexpr std::size_t kHeadsBlock = 64 * 1024;

// What the chunk heads gave: the names area, none when the file is no chunk
// file, or a read that failed.
struct ChunkNames {
  std::optional<NamesArea> area;
  bool read_error = false;
};

// A chunk file is "E3D0", the file's size as a little-endian uint32, then a
// chain of chunks, each a 4-byte tag and a length that counts its own 8-byte
// head, the last ending at the end of the file. Its names are the body of the
// first "NAM0" chunk, learnt from the heads alone: the vertex data before it
// (megabytes, and it may spell "nam0" by chance) is never read. An empty
// area when there is no names chunk; no area when the file is no such chain.
ChunkNames find_names_chunk(InputFile& file) {
  const std::uint64_t size = file.size();
  file.expect(InputFile::Reads::kScattered);
  char one[8];
  // A head cut short by the file's end, like a chain that does not add up, is no chunk file.
  auto read = [&](std::uint64_t at, char* p, std::size_t n, ChunkNames& out) {
    const Read r = read_exact(file, at, p, n);
    out.read_error = r == Read::kFailed;
    return r == Read::kAll;
  };
  ChunkNames none;
  if (size < 8 || !read(0, one, 8, none)) return none;
  if (!is_tag(one, "e3d0") || le32(one + 4) != size) return none;
  std::optional<NamesArea> names;
  std::string block;  // file bytes from block_at on, once the heads are many
  std::uint64_t block_at = 0;
  int heads = 0;
  for (std::uint64_t at = 8; at < size;) {
    if (size - at < 8) return none;
    const char* head = one;
    if (heads < kHeadsReadAlone) {
      ++heads;
      if (!read(at, one, 8, none)) return none;
    } else {
      if (at + 8 > block_at + block.size()) {
        block_at = at;
        block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kHeadsBlock, size - at)));
        if (!read(at, block.data(), block.size(), none)) return none;
      }
      head = block.data() + (at - block_at);
    }
    const std::uint32_t length = le32(head + 4);
    if (length < 8 || length > size - at) return none;
    if (!names && is_tag(head, "nam0")) names = NamesArea{at + 8, at + length};
    at += length;
  }
  return {names ? names : NamesArea{size, size}, false};
}

}  // namespace

ParsedModel parsuj_e3d(InputFile& file, const Codec& codec) {
  Budget budget(kModelLimits);
  return parsuj_e3d(file, codec, budget);
}

ParsedModel parsuj_e3d(InputFile& file, const Codec& codec, Budget& budget) {
  ParsedModel parsed;
  Model& model = parsed.model;
  model.wczytano = model.wczytano_e3d = true;
  const ChunkNames chunk = find_names_chunk(file);
  std::optional<NamesArea> area = chunk.area;
  bool error = chunk.read_error;
  // Room for a block and the bytes carried over, so that no read has to move the last one.
  ByteBuffer buf(area || error
                     ? 0
                     : static_cast<std::size_t>(std::min<std::uint64_t>(kBlock + 3, file.size())));
  if (!area && !error) {
    file.expect(InputFile::Reads::kInOrder);
    // The names start 8 bytes after the marker's first byte and run to the
    // third empty piece, or to the end of the file.
    const Found marker = find_marker(file, codec, buf);
    error = marker.read_error;
    if (marker.at >= 0) area = NamesArea{static_cast<std::uint64_t>(marker.at) + 8, file.size()};
  }
  if (error) {
    parsed.read_error = true;
    return parsed;
  }
  if (!area) return parsed;

  std::uint64_t at = area->from;
  // A names chunk ends where the chunk does; after a marker, at the third empty piece.
  const bool to_chunk_end = chunk.area.has_value();
  int ile_pustych = 0;
  std::string piece;  // a name that runs on into the next read
  constexpr std::size_t kNamesBlock = 64 * 1024;
  const auto names_bytes =
      static_cast<std::size_t>(std::min<std::uint64_t>(kNamesBlock, area->to - at));
  // A names chunk's size is the names' own; after a marker the area runs to
  // the file's end, and holding that much room would cost more than growing.
  if (chunk.area) model.rezerwuj(names_bytes);
  DistinctNames names(model, names_bytes);
  auto add = [&](std::string_view name) { names.add(name, codec); };
  bool stopped = false;
  while (!stopped && at < area->to && budget.rows(model.liczba())) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kNamesBlock, area->to - at));
    buf.resize(want);
    const std::int64_t n = file.read_at(at, buf.data(), want);
    if (n < 0) {
      parsed.read_error = true;
      return parsed;
    }
    if (n == 0) break;
    // The pieces between NULs, each up to its first kLongestHeld bytes.
    const std::string_view got(buf.data(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < got.size();) {
      const void* nul = std::memchr(got.data() + i, '\0', got.size() - i);
      const std::size_t end =
          nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - got.data()) : got.size();
      if (!nul) {
        if (piece.size() < kLongestHeld)
          piece.append(got.substr(i, std::min(end - i, kLongestHeld - piece.size())));
        break;
      }
      std::string_view whole = got.substr(i, std::min(end - i, kLongestHeld));
      if (!piece.empty()) {
        if (piece.size() < kLongestHeld) piece.append(whole.substr(0, kLongestHeld - piece.size()));
        whole = piece;
      }
      i = end + 1;
      if (!whole.empty()) {
        add(whole);
        piece.clear();
      } else if (to_chunk_end) {
        // The padding after the names: a run of NULs passed over at once.
        while (i < got.size() && got[i] == '\0') ++i;
      } else if (++ile_pustych == 3) {
        stopped = true;
        break;
      }
    }
    at += static_cast<std::uint64_t>(n);
  }
  // A name that the end of the area cuts short still counts.
  if (!stopped && !piece.empty()) add(piece);
  return parsed;
}

}  // namespace kirsal
