#pragma once
// Reads a text file line by line. A line ends at CR LF or at a lone CR; a
// lone LF is an ordinary character. A file that holds no CR byte at all has
// LF line ends. A last line without a terminator is a line too.

#include <cstdint>
#include <string>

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
  std::uint64_t pos_ = 0;          // file offset of the next unread line
  std::string buf_;
  std::uint64_t buf_offset_ = 0;   // file offset of buf_[0]
  bool lf_mode_ = false;
  bool failed_ = false;
};

/// True when the file holds no CR byte (so LF ends its lines). Reads it.
bool holds_no_cr(InputFile& file, bool* failed);

}  // namespace kirsal
