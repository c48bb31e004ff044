#pragma once
// Where the lines of a text file end. A file that holds a CR byte ends its
// lines at CR LF or at a lone CR, and a lone LF in it is an ordinary
// character; a file with no CR byte at all (from version control or a Unix
// tool) ends them at LF. The rule is decided once for the whole file. The
// terminator is not part of the line, and a last line without one is a line
// all the same. Every reader of text files cuts its lines here.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kirsal {

/// The most of one line, or of one name, that a reader keeps: a name of that
/// length is never a real one, and a zero-filled file (what a crashed copy
/// leaves) is one line as long as the file. The rest is passed over.
inline constexpr std::size_t kLongestHeld = 64 * 1024;

class LineEnds {
 public:
  /// For a file that holds a CR byte somewhere (`holds_cr`), or none.
  explicit LineEnds(bool holds_cr) : lf_(!holds_cr) {}
  /// For a file whose bytes are all in `whole_file`.
  static LineEnds of(std::string_view whole_file) {
    return LineEnds(!whole_file.empty() &&
                    std::memchr(whole_file.data(), '\r', whole_file.size()) != nullptr);
  }

  /// The byte that ends a line.
  char terminator() const { return lf_ ? '\n' : '\r'; }
  /// True when a terminator as the last byte read so far may still be
  /// followed by bytes of the same line end (an LF after a CR).
  bool end_may_run_on() const { return !lf_; }
  /// Where the next line begins after the terminator at text[t]. `text`
  /// holds the byte after it whenever the file does.
  std::size_t after(std::string_view text, std::size_t t) const {
    return !lf_ && t + 1 < text.size() && text[t + 1] == '\n' ? t + 2 : t + 1;
  }

 private:
  bool lf_;
};

struct Line {
  std::string_view bytes;  // without its terminator
  std::size_t next;        // where the next line begins
};

/// The line that begins at `from` in `lines`, a run of whole lines of one
/// file (only the file's last line may lack its terminator), up to its first
/// kLongestHeld bytes.
inline Line cut_line(std::string_view lines, std::size_t from, LineEnds ends) {
  const void* hit = std::memchr(lines.data() + from, ends.terminator(), lines.size() - from);
  if (!hit) return {lines.substr(from, kLongestHeld), lines.size()};
  const auto t = static_cast<std::size_t>(static_cast<const char*>(hit) - lines.data());
  return {lines.substr(from, std::min(t - from, kLongestHeld)), ends.after(lines, t)};
}

/// Calls `f` with each line of `lines` (as cut_line cuts them), in order.
template <typename F>
void for_each_line(std::string_view lines, LineEnds ends, F&& f) {
  for (std::size_t at = 0; at < lines.size();) {
    const Line line = cut_line(lines, at, ends);
    f(line.bytes);
    at = line.next;
  }
}

}  // namespace kirsal
