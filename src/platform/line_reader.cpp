#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_buffer.h"

namespace kirsal {

namespace {
constexpr std::size_t kChunk = 256 * 1024;
}

bool holds_no_cr(InputFile& file, bool* failed) {
  // A CR usually ends the first line: look at a small piece first.
  ByteBuffer buf(static_cast<std::size_t>(std::min<std::uint64_t>(4096, file.size())));
  for (std::uint64_t off = 0; off < file.size();) {
    if (off > 0 && buf.size() < kChunk)
      buf.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, file.size() - off)));
    const std::int64_t n = file.read_at(off, buf.data(), buf.size());
    if (n < 0) {
      if (failed) *failed = true;
      return false;
    }
    if (n == 0) break;
    if (std::memchr(buf.data(), '\r', static_cast<std::size_t>(n))) return false;
    off += static_cast<std::uint64_t>(n);
  }
  return true;
}

LineReader::LineReader(InputFile& file) : file_(file), size_(file.size()) {
  lf_mode_ = holds_no_cr(file_, &failed_);
}

bool LineReader::fill() {
  // Drop what has been consumed, then read the next chunk behind the rest.
  const std::size_t used = static_cast<std::size_t>(pos_ - buf_offset_);
  if (used > 0) {
    buf_.erase(0, used);
    buf_offset_ = pos_;
  }
  const std::uint64_t at = buf_offset_ + buf_.size();
  if (at >= size_) return false;
  const std::size_t old = buf_.size();
  // Small files are read in one piece of their own size.
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size_ - at));
  buf_.resize(old + want);
  const std::int64_t n = file_.read_at(at, buf_.data() + old, want);
  if (n <= 0) {
    buf_.resize(old);
    if (n < 0) failed_ = true;
    return false;
  }
  buf_.resize(old + static_cast<std::size_t>(n));
  return true;
}

bool LineReader::next(std::string& line) {
  line.clear();
  if (failed_ || pos_ >= size_) return false;
  const char term = lf_mode_ ? '\n' : '\r';
  std::size_t scan_from = static_cast<std::size_t>(pos_ - buf_offset_);
  for (;;) {
    const std::size_t start = static_cast<std::size_t>(pos_ - buf_offset_);
    const char* base = buf_.data();
    const void* hit = scan_from < buf_.size()
                          ? std::memchr(base + scan_from, term, buf_.size() - scan_from)
                          : nullptr;
    if (hit) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
      // CR LF needs the byte after the CR; it may still be unread.
      if (!lf_mode_ && at + 1 >= buf_.size() && buf_offset_ + at + 1 < size_) {
        const std::size_t keep = at - start;
        if (!fill()) {
          if (failed_) return false;
          size_ = buf_offset_ + buf_.size();  // the file ended early
        }
        scan_from = keep;
        continue;
      }
      line.assign(base + start, at - start);
      std::uint64_t next = buf_offset_ + at + 1;
      if (!lf_mode_ && at + 1 < buf_.size() && buf_[at + 1] == '\n') ++next;
      pos_ = next;
      return true;
    }
    const std::size_t have = buf_.size() - start;
    if (!fill()) {
      if (failed_) return false;
      // The last line has no terminator.
      line.assign(buf_.data() + (pos_ - buf_offset_), buf_.size() - (pos_ - buf_offset_));
      pos_ = size_;
      return true;
    }
    scan_from = have;
  }
}

}  // namespace kirsal
