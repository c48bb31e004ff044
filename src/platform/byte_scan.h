#pragma once
// The byte searches that a run spends its processor time in, behind plain
// functions. Each has a plain path and, on x86 built with GCC or Clang, an
// SSE2 path that gives the same results. The path is chosen once, on first
// use: SSE2 when the processor has it, or the one the environment variable
// KIRSAL_BYTE_SCAN names ("plain", "sse2") when the processor has that.
// Tests choose it with use_byte_scan_path.
//
// Benchmark: bench/scan_bench.cpp (kirsal-bench-scan), and the whole run in
// bench/run.sh; the figures, and why there is no AVX2 path, are in
// bench/notes-2026.md.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/line_cutter.h"

namespace kirsal {

enum class ByteScanPath { plain, sse2 };

/// "plain" or "sse2".
const char* byte_scan_path_name(ByteScanPath path);
/// Whether this build and processor can take `path` (plain always).
bool byte_scan_path_supported(ByteScanPath path);
/// The path in use.
ByteScanPath byte_scan_path();
/// Takes `path` from now on, for every thread. False, and no change, when
/// the processor or the build lacks it.
bool use_byte_scan_path(ByteScanPath path);

/// Two ASCII letters, lower case, that stand one after the other.
struct LetterPair {
  char first;
  char second;
};

/// The letter pairs that mark_line_masks looks for, in any ASCII case,
/// prepared once: pairs with the same second letter are looked for together.
class LetterPairs {
 public:
  explicit LetterPairs(std::span<const LetterPair> pairs);

  struct Group {
    char second;
    std::vector<char> firsts;
  };
  const std::vector<Group>& groups() const { return groups_; }
  /// Whether bytes `a` and `b`, one after the other, are one of the pairs.
  bool at(char a, char b) const {
    return (as_first_[static_cast<unsigned char>(a)] & as_second_[static_cast<unsigned char>(b)]) !=
           0;
  }

 private:
  std::vector<Group> groups_;
  // Per byte, the groups it is a first letter of, and the one it is the second letter of.
  std::uint64_t as_first_[256] = {};
  std::uint64_t as_second_[256] = {};
};

/// Bit masks of a run of whole lines: bit i % 64 of word i / 64 stands for
/// byte i (words beyond the data are zero).
struct ByteMasks {
  std::vector<std::uint64_t> blank;   // ' ', '\t' or ';'
  std::vector<std::uint64_t> pairs;   // the first letter of one of the pairs looked for
  std::vector<std::uint64_t> ends;    // the byte that ends a line (LineEnds::terminator)
  std::vector<std::uint64_t> firsts;  // each line's first byte that is neither a blank nor
                                      // part of a line end; a line without one has no bit
  std::vector<std::uint64_t> brace;   // '{'
};

/// Builds the masks of `lines`, whole lines of a file whose lines end as
/// `ends` says, with `pairs` in the pairs mask.
void mark_line_masks(std::string_view lines, LineEnds ends, const LetterPairs& pairs,
                     ByteMasks& masks);

/// Position of the first "nam0" in `data`, its letters in any ASCII case;
/// data.size() when there is none.
std::size_t find_nam0(std::string_view data);

/// Position of the first byte at or after `from` that is ':' or starts two
/// bytes `a` and `b` in any ASCII letter case, whichever comes first;
/// data.size() when there is neither. `a` and `b` are lower-case letters.
std::size_t find_colon_or_pair_ci(std::string_view data, std::size_t from, char a, char b);

/// Position of the last `ch` in data[from, to), or `to` when there is none.
std::size_t find_last(std::string_view data, std::size_t from, std::size_t to, char ch);

}  // namespace kirsal
