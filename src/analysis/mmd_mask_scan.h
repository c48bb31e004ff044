#pragma once
// The vehicle file's fast path: a block of whole lines read through its byte
// masks, without cutting or decoding the lines that can give no row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/wpisy_mmd.h"
#include "platform/line_cutter.h"
#include "platform/text.h"
#include "platform/thread_spare.h"

namespace kirsal {

/// The strings of the last vehicle file's rows, for the next file's rows:
/// a run reads thousands of files on each thread, most of their keys and
/// names too long for a string's own small buffer (libstdc++ keeps 15 bytes
/// there; see thread_spare.h).
struct RowStrings final : ThreadSpare {
  static constexpr std::size_t kKept = 4096;
  static constexpr std::size_t kLongestKept = 256;
  static constexpr std::size_t kSmallBuffer = 15;
  std::vector<std::string> strings;
  void release() override { strings = {}; }

  /// Takes a row's string back, when it holds room of the heap worth keeping.
  void keep(std::string& s) {
    if (s.capacity() > kSmallBuffer && s.capacity() <= kLongestKept && strings.size() < kKept)
      strings.push_back(std::move(s));
  }
  /// `out`, empty, given room for `size` bytes from a kept string where it may.
  void room(std::string& out, std::size_t size) {
    if (size > out.capacity() && !strings.empty()) {
      out = std::move(strings.back());
      strings.pop_back();
      out.clear();
    }
  }
};

struct BlokMaskami {
  std::size_t
      stop;  // where the first line to be read line by line begins; the block's size when none
  std::uint64_t linii;  // the lines before `stop`
};

/// The lines of a block of whole lines (as LineBlocks gives them, its first
/// line being line `pierwsza_linia` of the file) through the entry table, up
/// to the first line that may open a block, hold an include or start a cab
/// section, or to the first line after which `w` holds more than `most_rows`
/// rows (the rest of the block is then not read). Only for a codec whose
/// keys are ASCII bytes (Codec::ascii_keys_exact): the pieces kept are
/// decoded into the rows.
BlokMaskami skanuj_blok(std::string_view block, LineEnds ends, std::uint64_t pierwsza_linia,
                        const Codec& codec, RowStrings& strings, WpisyMmd& w,
                        std::size_t most_rows);

}  // namespace kirsal
