// The binary model: submodel names follow the first "nam0" marker.

#include <algorithm>
#include <cstring>

#include "analysis/model_reader.h"
#include "platform/byte_buffer.h"
#include "platform/byte_scan.h"

namespace kirsal {

namespace {

constexpr std::size_t kBlock = 128 * 1024;  // fits the cache: the kernel copies faster

// Offset of the first "nam0" (any case) in the file, or -1. A marker that
// straddles two reads is found: each read keeps the last three bytes.
std::int64_t find_marker(InputFile& file, const Codec& codec, ByteBuffer& buf, bool* error) {
  std::uint64_t base = 0;  // file offset of buf[0]
  std::size_t keep = 0;    // bytes carried from the previous read
  const std::uint64_t size = file.size();
  while (base + keep < size) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - (base + keep)));
    buf.resize(keep + want);
    const std::int64_t n = file.read_at(base + keep, buf.data() + keep, want);
    if (n < 0) {
      *error = true;
      return -1;
    }
    if (n == 0) break;
    const std::size_t len = keep + static_cast<std::size_t>(n);
    const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
    auto is_marker_at = [&](std::size_t i) {
      return codec.folded_ascii(p[i]) == 'n' && codec.folded_ascii(p[i + 1]) == 'a' &&
             codec.folded_ascii(p[i + 2]) == 'm' && codec.folded_ascii(p[i + 3]) == '0';
    };
    if (codec.ascii_keys_exact()) {
      if (const std::size_t at = find_nam0(std::string_view(buf.data(), len)); at < len)
        return static_cast<std::int64_t>(base + at);
    } else {
      for (std::size_t i = 0; i + 4 <= len; ++i)
        if (is_marker_at(i)) return static_cast<std::int64_t>(base + i);
    }
    keep = len < 3 ? len : 3;
    std::memmove(buf.data(), buf.data() + len - keep, keep);
    base += len - keep;
  }
  return -1;
}

}  // namespace

Model parsuj_e3d(InputFile& file, const Codec& codec, bool* read_error) {
  Model model;
  model.wczytano = model.wczytano_e3d = true;
  bool error = false;
  // Room for a block and the bytes carried over, so that no read has to move the last one.
  ByteBuffer buf(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock + 3, file.size())));
  const std::int64_t marker = find_marker(file, codec, buf, &error);
  if (error) {
    *read_error = true;
    return model;
  }
  if (marker < 0) return model;

  // The names start 8 bytes after the marker's first byte and run to the
  // third empty piece, or to the end of the file.
  std::uint64_t at = static_cast<std::uint64_t>(marker) + 8;
  int ile_pustych = 0;
  std::string piece;
  bool stopped = false;
  constexpr std::size_t kNamesBlock = 64 * 1024;
  while (!stopped && at < file.size()) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kNamesBlock, file.size() - at));
    buf.resize(want);
    const std::int64_t n = file.read_at(at, buf.data(), want);
    if (n < 0) {
      *read_error = true;
      return model;
    }
    if (n == 0) break;
    for (std::int64_t i = 0; i < n; ++i) {
      const char ch = buf[static_cast<std::size_t>(i)];
      if (ch != '\0') {
        piece += ch;
        continue;
      }
      if (piece.empty()) {
        if (++ile_pustych == 3) {
          stopped = true;
          break;
        }
      } else {
        model.dodaj(codec.decode(piece));
        piece.clear();
      }
    }
    at += static_cast<std::uint64_t>(n);
  }
  // A name that the end of the file cuts short still counts.
  if (!stopped && !piece.empty()) model.dodaj(codec.decode(piece));
  return model;
}

}  // namespace kirsal
