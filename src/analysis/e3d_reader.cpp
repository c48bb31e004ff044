// The binary model: a chunk file's names chunk, found from the chunk heads;
// in any other file the names follow the first "nam0" marker.

#include <algorithm>
#include <cstring>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "analysis/model_reader.h"
#include "platform/byte_buffer.h"

namespace kirsal {

namespace {

constexpr std::size_t kBlock = 128 * 1024;  // fits the cache: the kernel copies faster

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIRSAL_HAVE_AVX2_PATH 1
// The same search 32 bytes at a time, where the processor has AVX2 (most
// machines of the last ten years): the binary models are most of the bytes a
// run reads. Returns the marker's position with *found set, or else where
// the search of the last bytes goes on.
__attribute__((target("avx2"))) std::size_t find_ascii_marker_avx2(const unsigned char* p,
                                                                     std::size_t len,
                                                                     bool* found) {
  const __m256i bit = _mm256_set1_epi8(0x20);
  const __m256i n = _mm256_set1_epi8('n'), a = _mm256_set1_epi8('a'), m = _mm256_set1_epi8('m'),
                z = _mm256_set1_epi8('0');
#define load(k) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + (k)))
  // Two of the four bytes first, "m" and "0" side by side: rare in model data
  // (the "0" alone is not), so a block of 128 bytes is mostly passed at once.
#define m0_at(k)                                                                 \
  _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(load((k) + 2), bit), m), \
                   _mm256_cmpeq_epi8(load((k) + 3), z))
  std::size_t i = 0;
  for (; i + 131 <= len; i += 128) {
    const __m256i any = _mm256_or_si256(_mm256_or_si256(m0_at(i), m0_at(i + 32)),
                                        _mm256_or_si256(m0_at(i + 64), m0_at(i + 96)));
    if (_mm256_testz_si256(any, any)) continue;
    for (std::size_t k = i; k < i + 128; k += 32) {
      const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(
          _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(load(k), bit), n),
                           _mm256_cmpeq_epi8(_mm256_or_si256(load(k + 1), bit), a)),
          m0_at(k))));
      if (mask) {
        *found = true;
        return k + static_cast<std::size_t>(__builtin_ctz(mask));
      }
    }
  }
#undef m0_at
#undef load
  return i;
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// Position of the first ASCII "nam0" in any case in p[0, len), or len.
std::size_t find_ascii_marker(const unsigned char* p, std::size_t len) {
  std::size_t i = 0;
#if defined(KIRSAL_HAVE_AVX2_PATH)
  if (has_avx2()) {
    bool found = false;
    i = find_ascii_marker_avx2(p, len, &found);
    if (found) return i;
  }
#endif
#if defined(__SSE2__)
  // The '0' is rare in model data: look for it 64 bytes at a time, and test
  // the three letters before it only in the sixteen bytes that hold one.
  const __m128i bit = _mm_set1_epi8(0x20);
  const __m128i n = _mm_set1_epi8('n'), a = _mm_set1_epi8('a'), m = _mm_set1_epi8('m'),
                z = _mm_set1_epi8('0');
  auto load = [&](std::size_t k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
  };
  auto markers_at = [&](std::size_t k) {  // candidate starts k .. k + 15
    return _mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(load(k), bit), n),
                                    _mm_cmpeq_epi8(_mm_or_si128(load(k + 1), bit), a)),
                      _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(load(k + 2), bit), m),
                                    _mm_cmpeq_epi8(load(k + 3), z))));
  };
  for (; i + 67 <= len; i += 64) {
    const __m128i zeros = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(load(i + 3), z), _mm_cmpeq_epi8(load(i + 19), z)),
        _mm_or_si128(_mm_cmpeq_epi8(load(i + 35), z), _mm_cmpeq_epi8(load(i + 51), z)));
    if (_mm_movemask_epi8(zeros) == 0) continue;
    for (std::size_t k = i; k < i + 64; k += 16)
      if (const int mask = markers_at(k)) return k + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; i + 19 <= len; i += 16)
    if (const int mask = markers_at(i)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
#endif
  for (; i + 4 <= len; ++i)
    if ((p[i] | 0x20) == 'n' && (p[i + 1] | 0x20) == 'a' && (p[i + 2] | 0x20) == 'm' &&
        p[i + 3] == '0')
      return i;
  return len;
}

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
      if (const std::size_t at = find_ascii_marker(p, len); at < len)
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

// Reads exactly `n` bytes at `at` (a read may come back short). False when
// the file ends first or a read fails (then *error is set).
bool read_exact(InputFile& file, std::uint64_t at, char* p, std::size_t n, bool* error) {
  while (n > 0) {
    const std::int64_t got = file.read_at(at, p, n);
    if (got < 0) *error = true;
    if (got <= 0) return false;
    at += static_cast<std::uint64_t>(got);
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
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

// A chunk file is "E3D0", the file's size as a little-endian uint32, then a
// chain of chunks, each a 4-byte tag and a length that counts its own 8-byte
// head, the last ending at the end of the file. Its names are the body of the
// first "NAM0" chunk, learnt from the heads alone: the vertex data before it
// (megabytes, and it may spell "nam0" by chance) is never read. An empty
// area when there is no names chunk; nullopt when the file is no such chain.
std::optional<NamesArea> find_names_chunk(InputFile& file, bool* error) {
  const std::uint64_t size = file.size();
  char head[8];
  if (size < 8 || !read_exact(file, 0, head, 8, error)) return std::nullopt;
  if (!is_tag(head, "e3d0") || le32(head + 4) != size) return std::nullopt;
  std::optional<NamesArea> names;
  for (std::uint64_t at = 8; at < size;) {
    if (size - at < 8 || !read_exact(file, at, head, 8, error)) return std::nullopt;
    const std::uint32_t length = le32(head + 4);
    if (length < 8 || length > size - at) return std::nullopt;
    if (!names && is_tag(head, "nam0")) names = NamesArea{at + 8, at + length};
    at += length;
  }
  return names ? names : NamesArea{size, size};
}

}  // namespace

ParsedModel parsuj_e3d(InputFile& file, const Codec& codec) {
  ParsedModel parsed;
  Model& model = parsed.model;
  model.wczytano = model.wczytano_e3d = true;
  bool error = false;
  std::optional<NamesArea> area = find_names_chunk(file, &error);
  // Room for a block and the bytes carried over, so that no read has to move the last one.
  ByteBuffer buf(area || error ? 0
                               : static_cast<std::size_t>(std::min<std::uint64_t>(kBlock + 3, file.size())));
  if (!area && !error) {
    // The names start 8 bytes after the marker's first byte and run to the
    // third empty piece, or to the end of the file.
    const std::int64_t marker = find_marker(file, codec, buf, &error);
    if (marker >= 0) area = NamesArea{static_cast<std::uint64_t>(marker) + 8, file.size()};
  }
  if (error) {
    parsed.read_error = true;
    return parsed;
  }
  if (!area) return parsed;

  std::uint64_t at = area->from;
  int ile_pustych = 0;
  std::string piece;
  bool stopped = false;
  constexpr std::size_t kNamesBlock = 64 * 1024;
  while (!stopped && at < area->to) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kNamesBlock, area->to - at));
    buf.resize(want);
    const std::int64_t n = file.read_at(at, buf.data(), want);
    if (n < 0) {
      parsed.read_error = true;
      return parsed;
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
  // A name that the end of the area cuts short still counts.
  if (!stopped && !piece.empty()) model.dodaj(codec.decode(piece));
  return parsed;
}

}  // namespace kirsal
