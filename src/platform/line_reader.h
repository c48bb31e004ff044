#pragma once
// Reads a text file by its lines, cut as line_cutter.h says.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_buffer.h"
#include "platform/file_system.h"
#include "platform/line_cutter.h"

namespace kirsal {

/// A text file in blocks of whole lines, read in pieces of 128 KB (a small
/// file in one read of its own size). A line longer than kLongestHeld is
/// handed out as its first kLongestHeld bytes (without its line end), and
/// the rest of it is read past without being held.
class LineBlocks {
 public:
  explicit LineBlocks(InputFile& file);
  /// The next block: one or more lines from a line's first byte to just
  /// after a line end, or to the end of the file. Valid until the next call.
  /// False at the end of the file, or after a read error.
  bool next(std::string_view& block);
  bool failed() const { return failed_; }
  /// Whether every block has been handed out.
  bool at_end() const { return failed_ || (at_ >= size_ && used_ == len_); }
  /// The file's line ends (decided by the first next()).
  LineEnds ends() const { return ends_; }

 private:
  void decide(std::string_view first_read);
  // Drops what is left of a cut line from the front of buf_.
  void pass_over();

  InputFile& file_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;  // file offset of the next read
  ByteBuffer buf_;
  std::size_t len_ = 0;   // bytes in buf_
  std::size_t used_ = 0;  // of them, handed out
  LineEnds ends_{true};
  bool decided_ = false;
  bool skipping_ = false;  // the rest of a cut line is being passed over
  bool skip_lf_ = false;   // ... up to an LF that may follow its CR
  bool failed_ = false;
};

/// A text file line by line.
class LineReader {
 public:
  explicit LineReader(InputFile& file) : blocks_(file) {}
  /// Reads the next line's raw bytes (without terminator) into `line`.
  /// False at the end of the file (`line` is then empty), or on a read error.
  bool next(std::string& line);
  /// After next(): whether the end of the file has been reached.
  bool at_end() const { return at_ >= block_.size() && blocks_.at_end(); }
  bool failed() const { return blocks_.failed(); }

 private:
  LineBlocks blocks_;
  std::string_view block_;
  std::size_t at_ = 0;
};

}  // namespace kirsal
