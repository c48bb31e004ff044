#pragma once
// Reads a text file line by line. A line ends at CR LF or at a lone CR; a
// lone LF is an ordinary character. A file that holds no CR byte at all has
// LF line ends. A last line without a terminator is a line too.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kirsal {

class LineReader {
 public:
  /// Decides the line end once, for the whole file.
  explicit LineReader(InputFile& file);
  /// Reads the next line's raw bytes (without terminator) into `line`.
  /// False at the end of the file (`line` is then empty), or on a read error.
  bool next(std::string& line);
  /// After next(): whether the end of the file has been reached.
  bool at_end() const { return pos_ >= size_; }
  bool failed() const { return failed_; }
  bool lf_mode() const { return lf_mode_; }

 private:
  bool fill();

  InputFile& file_;
  std::uint64_t size_;
  std::uint64_t pos_ = 0;  // file offset of the next unread line
  std::string buf_;
  std::uint64_t buf_offset_ = 0;  // file offset of buf_[0]
  bool lf_mode_ = false;
  bool failed_ = false;
};

/// True when the file holds no CR byte (so LF ends its lines). Reads it.
bool holds_no_cr(InputFile& file, bool* failed);

/// Calls `f` with each line of a whole file's bytes, by the same rule as
/// LineReader, without copying them.
template <typename F>
void for_each_line(std::string_view data, F&& f) {
  const bool lf_mode = std::memchr(data.data(), '\r', data.size()) == nullptr;
  const char term = lf_mode ? '\n' : '\r';
  std::size_t pos = 0;
  while (pos < data.size()) {
    const void* hit = std::memchr(data.data() + pos, term, data.size() - pos);
    if (!hit) {
      f(data.substr(pos));  // the last line needs no terminator
      return;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data.data());
    f(data.substr(pos, at - pos));
    pos = at + 1;
    if (!lf_mode && pos < data.size() && data[pos] == '\n') ++pos;
  }
}

}  // namespace kirsal
