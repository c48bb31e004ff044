#include "platform/line_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_scan.h"

namespace kirsal {

namespace {
// Fits the cache, where the kernel copies faster; larger reads measured no
// faster (bench/notes-2026.md).
constexpr std::size_t kPiece = 128 * 1024;
}  // namespace

LineBlocks::LineBlocks(InputFile& file)
    : file_(file),
      size_(file.size()),
      buf_(static_cast<std::size_t>(std::min<std::uint64_t>(2 * kPiece, size_))) {}

// Decides the line ends from the first read and, when that holds no CR,
// from the rest of the file.
void LineBlocks::decide(std::string_view first_read) {
  decided_ = true;
  ends_ = LineEnds::of(first_read);
  if (ends_.end_may_run_on() || at_ + first_read.size() >= size_) return;
  ByteBuffer rest(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size_)));
  for (std::uint64_t off = at_ + first_read.size(); off < size_;) {
    const std::int64_t n = file_.read_at(off, rest.data(), rest.size());
    if (n < 0) {
      failed_ = true;
      return;
    }
    if (n == 0) break;
    if (std::memchr(rest.data(), '\r', static_cast<std::size_t>(n))) {
      ends_ = LineEnds(true);
      return;
    }
    off += static_cast<std::uint64_t>(n);
  }
  ends_ = LineEnds(false);
}

void LineBlocks::pass_over() {
  std::size_t drop = 0;
  if (skipping_) {
    const void* hit = std::memchr(buf_.data(), ends_.terminator(), len_);
    if (!hit) {
      drop = len_;
    } else {
      const auto t = static_cast<std::size_t>(static_cast<const char*>(hit) - buf_.data());
      skipping_ = false;
      if (ends_.end_may_run_on() && t + 1 == len_ && at_ < size_) {
        drop = len_;
        skip_lf_ = true;
      } else {
        drop = ends_.after(std::string_view(buf_.data(), len_), t);
      }
    }
  } else if (skip_lf_ && len_ > 0) {
    skip_lf_ = false;
    if (buf_[0] == '\n') drop = 1;
  }
  std::memmove(buf_.data(), buf_.data() + drop, len_ - drop);
  len_ -= drop;
}

// Hot: every text file is read here (bench/scan_bench.cpp, bench/run.sh).
bool LineBlocks::next(std::string_view& block) {
  if (failed_) return false;
  if (used_ > 0) {
    std::memmove(buf_.data(), buf_.data() + used_, len_ - used_);
    len_ -= used_;
    used_ = 0;
  }
  std::size_t searched = 0;  // bytes of buf_ that hold no line end
  for (;;) {
    if (at_ < size_) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size_ - at_));
      if (buf_.size() < len_ + want) buf_.resize(std::max(2 * buf_.size(), len_ + want));
      const std::int64_t n = file_.read_at(at_, buf_.data() + len_, want);
      if (n < 0) {
        failed_ = true;
        return false;
      }
      if (n == 0) {
        size_ = at_;  // the file ended early
      } else {
        const std::string_view got(buf_.data() + len_, static_cast<std::size_t>(n));
        if (!decided_) {
          decide(got);
          if (failed_) return false;
        }
        len_ += got.size();
        at_ += got.size();
      }
    }
    if (skipping_ || skip_lf_) {
      pass_over();
      searched = 0;
      if ((skipping_ || skip_lf_) && at_ < size_) continue;
      skipping_ = skip_lf_ = false;  // the file ended on the cut line
    }
    const std::string_view have(buf_.data(), len_);
    if (at_ >= size_) {
      if (len_ == 0) return false;
      used_ = len_;
      block = have;
      return true;
    }
    // The last line end read; a CR as the last byte waits for the byte after it.
    const std::size_t to = ends_.end_may_run_on() ? len_ - 1 : len_;
    const std::size_t t = find_last(have, searched, to, ends_.terminator());
    if (t == to) {
      // buf_ holds the start of one line only: beyond kLongestHeld it is cut.
      if (len_ > kLongestHeld) {
        used_ = kLongestHeld;
        skipping_ = true;
        block = have.substr(0, kLongestHeld);
        return true;
      }
      searched = to;
      continue;
    }
    used_ = ends_.after(have, t);
    block = have.substr(0, used_);
    return true;
  }
}

bool LineReader::next(std::string& line) {
  line.clear();
  if (at_ >= block_.size()) {
    if (!blocks_.next(block_)) return false;
    at_ = 0;
  }
  const Line cut = cut_line(block_, at_, blocks_.ends());
  line.assign(cut.bytes);
  at_ = cut.next;
  return true;
}

}  // namespace kirsal
