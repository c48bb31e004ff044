#include "platform/byte_scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define KIRSAL_X86_PATHS 1
#include <emmintrin.h>
#define KIRSAL_SSE2 __attribute__((target("sse2")))
#endif

namespace kirsal {

namespace {

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == ';'; }

// The pairs as the loops below take them: a few groups of a few letters.
struct PairGroups {
  static constexpr std::size_t kMax = 4;
  struct Group {
    char second;
    char firsts[kMax];
    std::size_t count;
  };
  Group groups[kMax];
  std::size_t count = 0;

  static bool fit(const LetterPairs& pairs) {
    if (pairs.groups().size() > kMax) return false;
    for (const auto& g : pairs.groups())
      if (g.firsts.size() > kMax) return false;
    return true;
  }
  explicit PairGroups(const LetterPairs& pairs) {
    for (const auto& g : pairs.groups()) {
      Group& to = groups[count++];
      to.second = g.second;
      to.count = g.firsts.size();
      std::copy(g.firsts.begin(), g.firsts.end(), to.firsts);
    }
  }
};

// Adds with the carry in, giving the sum and setting `carry` to the carry out.
std::uint64_t add_carrying(std::uint64_t a, std::uint64_t b, std::uint64_t& carry) {
  const std::uint64_t partial = a + b;
  const std::uint64_t sum = partial + carry;
  carry = (partial < a || sum < partial) ? 1 : 0;
  return sum;
}

// ---------------------------------------------------------------- plain

// Bytes [from, size) one by one; `from` starts a word. The CR of each CR LF
// pair goes to `firsts` until mark_firsts makes the mask.
void marks_plain(const char* p, std::size_t from, std::size_t size, char terminator, bool cr_lf,
                 const LetterPairs& pairs, ByteMasks& m) {
  for (std::size_t i = from; i < size; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    const std::size_t w = i / 64;
    if (is_blank(p[i])) m.blank[w] |= bit;
    if (i + 1 < size && pairs.at(p[i], p[i + 1])) m.pairs[w] |= bit;
    if (p[i] == terminator) m.ends[w] |= bit;
    if (cr_lf && p[i] == '\r' && i + 1 < size && p[i + 1] == '\n') m.firsts[w] |= bit;
  }
}

// Each line's first byte that is neither a blank nor part of a line end,
// from the other masks and the CR LF pairs that `firsts` holds on entry:
// adding a line end's bit to the run of such bytes it stands in carries
// into the first byte past the run, and the carry out of a word goes on
// into the next one. Byte 0 begins a line.
void mark_firsts(std::size_t size, ByteMasks& m) {
  std::uint64_t carry = 1;
  std::uint64_t pair_carry = 0;  // a CR LF pair's CR as the word before's last byte
  for (std::size_t w = 0; w < m.firsts.size(); ++w) {
    const std::uint64_t pairs = m.firsts[w];
    const std::uint64_t run = m.blank[w] | m.ends[w] | (pairs << 1) | pair_carry;
    pair_carry = pairs >> 63;
    const std::uint64_t sum = add_carrying(run, m.ends[w], carry);
    m.firsts[w] = sum & ~run;
  }
  if (size % 64 != 0 && !m.firsts.empty()) m.firsts.back() &= (std::uint64_t{1} << (size % 64)) - 1;
}

bool nam0_at(const unsigned char* p, std::size_t i) {
  return (p[i] | 0x20) == 'n' && (p[i + 1] | 0x20) == 'a' && (p[i + 2] | 0x20) == 'm' &&
         p[i + 3] == '0';
}

std::size_t nam0_plain(const unsigned char* p, std::size_t from, std::size_t len) {
  for (std::size_t i = from; i + 4 <= len; ++i)
    if (nam0_at(p, i)) return i;
  return len;
}

bool colon_or_pair_at(const char* p, std::size_t i, std::size_t len, char a, char b) {
  return p[i] == ':' || (i + 1 < len && (p[i] | 0x20) == a && (p[i + 1] | 0x20) == b);
}

std::size_t colon_or_pair_plain(const char* p, std::size_t from, std::size_t len, char a, char b) {
  // ':' and the letters lie above '9', and vertex lines (digits, signs,
  // points, blanks, line ends) below it: eight bytes at a time, a byte's
  // low seven bits plus 0x46 reach its top bit exactly when they are above
  // '9', with no carry into the next byte.
  constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7f, above_nine = 0x4646464646464646,
                          top = 0x8080808080808080;
  std::size_t i = from;
  for (; i + 8 <= len; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if ((((w & low7) + above_nine) | w) & top)
      for (std::size_t k = i; k < i + 8; ++k)
        if (colon_or_pair_at(p, k, len, a, b)) return k;
  }
  for (; i < len; ++i)
    if (colon_or_pair_at(p, i, len, a, b)) return i;
  return len;
}

#if defined(KIRSAL_X86_PATHS)

// ---------------------------------------------------------------- SSE2

KIRSAL_SSE2 inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
KIRSAL_SSE2 inline std::uint64_t bits16(__m128i v) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
}
KIRSAL_SSE2 inline __m128i lower16(__m128i v) { return _mm_or_si128(v, _mm_set1_epi8(0x20)); }
KIRSAL_SSE2 inline __m128i eq16(__m128i v, char ch) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(ch)); }

// Whole words whose 64 bytes and the one after them are in the buffer;
// returns where the plain path takes over.
// The pairs among 16 bytes: kGroups groups of kFirsts first letters each
// (0: as many as the groups say).
template <std::size_t kGroups, std::size_t kFirsts>
KIRSAL_SSE2 inline __m128i pairs16(__m128i lower, __m128i lower_next, const PairGroups& pairs) {
  __m128i pair = _mm_setzero_si128();
  const std::size_t groups = kGroups ? kGroups : pairs.count;
  for (std::size_t g = 0; g < groups; ++g) {
    const PairGroups::Group& group = pairs.groups[g];
    const std::size_t firsts = kFirsts ? kFirsts : group.count;
    __m128i first = eq16(lower, group.firsts[0]);
    for (std::size_t f = 1; f < firsts; ++f)
      first = _mm_or_si128(first, eq16(lower, group.firsts[f]));
    pair = _mm_or_si128(pair, _mm_and_si128(first, eq16(lower_next, group.second)));
  }
  return pair;
}

template <bool kCrLf, std::size_t kGroups, std::size_t kFirsts>
KIRSAL_SSE2 std::size_t marks_sse2(const char* p, std::size_t size, char terminator,
                                   const PairGroups& pairs, ByteMasks& m) {
  std::size_t i = 0;
  for (; i + 65 <= size; i += 64) {
    std::uint64_t bw = 0, pw = 0, ew = 0, cw = 0;
    for (unsigned k = 0; k < 64; k += 16) {
      const __m128i here = load16(p + i + k);
      const __m128i next = load16(p + i + k + 1);
      const __m128i lower = lower16(here);
      const __m128i lower_next = lower16(next);
      const __m128i end = eq16(here, terminator);
      bw |= bits16(_mm_or_si128(_mm_or_si128(eq16(here, ' '), eq16(here, '\t')), eq16(here, ';')))
            << k;
      pw |= bits16(pairs16<kGroups, kFirsts>(lower, lower_next, pairs)) << k;
      ew |= bits16(end) << k;
      if constexpr (kCrLf) cw |= bits16(_mm_and_si128(end, eq16(next, '\n'))) << k;
    }
    m.blank[i / 64] = bw;
    m.pairs[i / 64] = pw;
    m.ends[i / 64] = ew;
    m.firsts[i / 64] = cw;
  }
  return i;
}

// Candidate starts k .. k + 15 as a bit mask.
KIRSAL_SSE2 inline unsigned nam0_bits16(const char* p, std::size_t k) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
      _mm_and_si128(eq16(lower16(load16(p + k)), 'n'), eq16(lower16(load16(p + k + 1)), 'a')),
      _mm_and_si128(eq16(lower16(load16(p + k + 2)), 'm'), eq16(load16(p + k + 3), '0')))));
}

KIRSAL_SSE2 std::size_t nam0_sse2(const char* p, std::size_t len) {
  // The '0' is rare in model data: look for it 64 bytes at a time, and test
  // the three letters before it only in the sixteen bytes that hold one.
  std::size_t i = 0;
  for (; i + 67 <= len; i += 64) {
    const __m128i zeros =
        _mm_or_si128(_mm_or_si128(eq16(load16(p + i + 3), '0'), eq16(load16(p + i + 19), '0')),
                     _mm_or_si128(eq16(load16(p + i + 35), '0'), eq16(load16(p + i + 51), '0')));
    if (_mm_movemask_epi8(zeros) == 0) continue;
    for (std::size_t k = i; k < i + 64; k += 16)
      if (const unsigned bits = nam0_bits16(p, k))
        return k + static_cast<std::size_t>(std::countr_zero(bits));
  }
  for (; i + 19 <= len; i += 16)
    if (const unsigned bits = nam0_bits16(p, i))
      return i + static_cast<std::size_t>(std::countr_zero(bits));
  return nam0_plain(reinterpret_cast<const unsigned char*>(p), i, len);
}

KIRSAL_SSE2 inline unsigned colon_or_pair16(const char* p, char a, char b) {
  const __m128i here = load16(p);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
      eq16(here, ':'), _mm_and_si128(eq16(lower16(here), a), eq16(lower16(load16(p + 1)), b)))));
}

// The hits among p[0, 64) as a bit mask; p[64] is read too. Not inlined,
// so that the loops below keep no loads for it and fold theirs.
KIRSAL_SSE2 __attribute__((noinline)) std::uint64_t colon_or_pair64(const char* p, char a, char b) {
  return std::uint64_t{colon_or_pair16(p, a, b)} |
         std::uint64_t{colon_or_pair16(p + 16, a, b)} << 16 |
         std::uint64_t{colon_or_pair16(p + 32, a, b)} << 32 |
         std::uint64_t{colon_or_pair16(p + 48, a, b)} << 48;
}

KIRSAL_SSE2 std::size_t colon_or_pair_sse2(const char* p, std::size_t from, std::size_t len, char a,
                                           char b) {
  std::size_t i = from;
  if (i + 65 <= len) {
    // The next hit after one in a key's line is seldom far: the 64 bytes at
    // `from` first.
    if (const std::uint64_t bits = colon_or_pair64(p + i, a, b))
      return i + static_cast<std::size_t>(std::countr_zero(bits));
    // Then ':' and the letters lie above '9', and vertex lines (digits,
    // signs, points, blanks, line ends) below it: the highest byte of 128 or
    // 64 passes most of a text model after a few instructions. Adding 0x46
    // with saturation sets a byte's top bit exactly when it is above '9'.
    // The loads start on 16-byte boundaries, so that they fold into the
    // maxima; the bytes looked at again hold no hit.
    i += 64;
    i -= reinterpret_cast<std::uintptr_t>(p + i) & 15;
    const __m128i above_nine = _mm_set1_epi8(0x46);
    auto top64 = [p](std::size_t k) {
      auto at = [p, k](std::size_t d) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p + k + d));
      };
      return _mm_max_epu8(_mm_max_epu8(at(0), at(16)), _mm_max_epu8(at(32), at(48)));
    };
    for (; i + 129 <= len; i += 128) {
      const __m128i top = _mm_max_epu8(top64(i), top64(i + 64));
      if (_mm_movemask_epi8(_mm_adds_epu8(top, above_nine)) == 0) continue;
      if (const std::uint64_t bits = colon_or_pair64(p + i, a, b))
        return i + static_cast<std::size_t>(std::countr_zero(bits));
      if (const std::uint64_t bits = colon_or_pair64(p + i + 64, a, b))
        return i + 64 + static_cast<std::size_t>(std::countr_zero(bits));
    }
    for (; i + 65 <= len; i += 64) {
      if (_mm_movemask_epi8(_mm_adds_epu8(top64(i), above_nine)) == 0) continue;
      if (const std::uint64_t bits = colon_or_pair64(p + i, a, b))
        return i + static_cast<std::size_t>(std::countr_zero(bits));
    }
  }
  for (; i + 17 <= len; i += 16)
    if (const unsigned bits = colon_or_pair16(p + i, a, b))
      return i + static_cast<std::size_t>(std::countr_zero(bits));
  return colon_or_pair_plain(p, i, len, a, b);
}

// The usual shape, one group of two first letters, has loops of its own;
// any other takes the general ones.
KIRSAL_SSE2 std::size_t marks_sse2_for(std::string_view data, char terminator, bool cr_lf,
                                       const LetterPairs& pairs, ByteMasks& m) {
  const PairGroups groups(pairs);
  const bool one_of_two = groups.count == 1 && groups.groups[0].count == 2;
  if (one_of_two)
    return cr_lf ? marks_sse2<true, 1, 2>(data.data(), data.size(), terminator, groups, m)
                 : marks_sse2<false, 1, 2>(data.data(), data.size(), terminator, groups, m);
  return cr_lf ? marks_sse2<true, 0, 0>(data.data(), data.size(), terminator, groups, m)
               : marks_sse2<false, 0, 0>(data.data(), data.size(), terminator, groups, m);
}

bool cpu_has(ByteScanPath path) {
  __builtin_cpu_init();
  switch (path) {
    case ByteScanPath::plain:
      return true;
    case ByteScanPath::sse2:
      return __builtin_cpu_supports("sse2");
  }
  return false;
}

#else

bool cpu_has(ByteScanPath path) { return path == ByteScanPath::plain; }

#endif

ByteScanPath first_path() {
  if (const char* named = std::getenv("KIRSAL_BYTE_SCAN")) {
    for (const ByteScanPath p : {ByteScanPath::plain, ByteScanPath::sse2})
      if (std::string(named) == byte_scan_path_name(p) && cpu_has(p)) return p;
  }
  if (cpu_has(ByteScanPath::sse2)) return ByteScanPath::sse2;
  return ByteScanPath::plain;
}

std::atomic<ByteScanPath>& current() {
  static std::atomic<ByteScanPath> path{first_path()};
  return path;
}

}  // namespace

LetterPairs::LetterPairs(std::span<const LetterPair> pairs) {
  for (const LetterPair& p : pairs) {
    auto g = std::find_if(groups_.begin(), groups_.end(),
                          [&](const Group& x) { return x.second == p.second; });
    if (g == groups_.end()) g = groups_.insert(groups_.end(), Group{p.second, {}});
    if (std::find(g->firsts.begin(), g->firsts.end(), p.first) == g->firsts.end())
      g->firsts.push_back(p.first);
  }
  // At most 64 groups: one per second letter.
  for (std::size_t k = 0; k < groups_.size(); ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    auto both_cases = [&](std::uint64_t* table, char letter) {
      table[static_cast<unsigned char>(letter)] |= bit;
      table[static_cast<unsigned char>(letter - 'a' + 'A')] |= bit;
    };
    both_cases(as_second_, groups_[k].second);
    for (const char f : groups_[k].firsts) both_cases(as_first_, f);
  }
}

const char* byte_scan_path_name(ByteScanPath path) {
  switch (path) {
    case ByteScanPath::plain:
      return "plain";
    case ByteScanPath::sse2:
      return "sse2";
  }
  return "?";
}

bool byte_scan_path_supported(ByteScanPath path) { return cpu_has(path); }

ByteScanPath byte_scan_path() { return current().load(std::memory_order_relaxed); }

bool use_byte_scan_path(ByteScanPath path) {
  if (!cpu_has(path)) return false;
  current().store(path, std::memory_order_relaxed);
  return true;
}

// Hot: every vehicle file's bytes pass here once (bench/scan_bench.cpp).
void mark_line_masks(std::string_view data, LineEnds ends, const LetterPairs& pairs,
                     ByteMasks& masks) {
  const std::size_t words = (data.size() + 63) / 64;
  std::vector<std::uint64_t>* const paths_fill[] = {&masks.blank, &masks.pairs, &masks.ends,
                                                    &masks.firsts};
  for (auto* mask : paths_fill) mask->resize(words);
  masks.brace.assign(words, 0);
  const char terminator = ends.terminator();
  const bool cr_lf = ends.end_may_run_on();
  std::size_t done = 0;
#if defined(KIRSAL_X86_PATHS)
  switch (byte_scan_path()) {
    case ByteScanPath::sse2:
      if (PairGroups::fit(pairs)) done = marks_sse2_for(data, terminator, cr_lf, pairs, masks);
      break;
    case ByteScanPath::plain:
      break;
  }
#endif
  // The words the plain path fills bit by bit start clear.
  for (auto* mask : paths_fill)
    std::fill(mask->begin() + static_cast<std::ptrdiff_t>(done / 64), mask->end(), 0);
  marks_plain(data.data(), done, data.size(), terminator, cr_lf, pairs, masks);
  mark_firsts(data.size(), masks);
  // Most vehicle files hold no brace at all: the C library finds the few.
  const char* const end = data.data() + data.size();
  for (const char* at = data.data();
       at != end &&
       (at = static_cast<const char*>(std::memchr(at, '{', static_cast<std::size_t>(end - at))));
       ++at) {
    const auto i = static_cast<std::size_t>(at - data.data());
    masks.brace[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

// Hot: a binary model that is no chunk file passes here up to its names, and
// binary models are most of an installation's bytes (bench/scan_bench.cpp).
std::size_t find_nam0(std::string_view data) {
#if defined(KIRSAL_X86_PATHS)
  switch (byte_scan_path()) {
    case ByteScanPath::sse2:
      return nam0_sse2(data.data(), data.size());
    case ByteScanPath::plain:
      break;
  }
#endif
  return nam0_plain(reinterpret_cast<const unsigned char*>(data.data()), 0, data.size());
}

// Hot: every byte of every text model passes here once, for its key lines
// and its include lines (bench/scan_bench.cpp).
std::size_t find_colon_or_pair_ci(std::string_view data, std::size_t from, char a, char b) {
  if (from >= data.size()) return data.size();
#if defined(KIRSAL_X86_PATHS)
  switch (byte_scan_path()) {
    case ByteScanPath::sse2:
      return colon_or_pair_sse2(data.data(), from, data.size(), a, b);
    case ByteScanPath::plain:
      break;
  }
#endif
  return colon_or_pair_plain(data.data(), from, data.size(), a, b);
}

// Hot: every block of a text file passes here to find its last line end
// (bench/scan_bench.cpp, the text model).
std::size_t find_last(std::string_view data, std::size_t from, std::size_t to, char ch) {
  if (from >= to) return to;
#if defined(__GLIBC__)
  const void* hit = ::memrchr(data.data() + from, ch, to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data.data()) : to;
#else
  for (std::size_t k = to; k > from; --k)
    if (data[k - 1] == ch) return k - 1;
  return to;
#endif
}

}  // namespace kirsal
