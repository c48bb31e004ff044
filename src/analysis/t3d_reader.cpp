// The text model: "name:" lines give submodels, the first "selfillum:" line
// after a name line gives that submodel's self-illumination.
//
// Both keys hold a ':', and most of a model is vertex lines without one, so
// the file is scanned for ':' and only lines that hold one are decoded.

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/ascii_ci.h"
#include "analysis/includes.h"
#include "analysis/model_reader.h"
#include "analysis/oczysc_linie.h"
#include "analysis/warnings.h"
#include "platform/byte_buffer.h"
#include "platform/line_reader.h"

namespace kirsal {

namespace {

// Position of the last `ch` in p[from, to), or `to` when there is none.
std::size_t last_of(const char* p, std::size_t from, std::size_t to, char ch) {
#ifdef __GLIBC__
  const void* hit = ::memrchr(p + from, ch, to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - p) : to;
#else
  for (std::size_t k = to; k > from; --k)
    if (p[k - 1] == ch) return k - 1;
  return to;
#endif
}

struct TextModelState {
  Model model;
  bool czeka_selfillum = false;
};

// The rules on a line whose keys are plain ASCII bytes, read from the raw
// bytes: a key holds no blank, so it is in the raw line where it is in the
// cleaned one, and the cleaned line's pieces are the raw line's runs of
// non-blank bytes. Only the piece that is kept is decoded.
void apply_line_rules_raw(std::string_view raw, const Codec& codec, TextModelState& st) {
  const bool name = !raw.starts_with("//") && ascii::contains_ci(raw, "name:");
  if (name) {
    st.czeka_selfillum = true;
    if (const std::string_view piece = kawalek_surowy(raw, 1); !piece.empty())
      st.model.dodaj(codec.decode(piece));
  }
  // After a name the line is cleaned, so a comment mark after blanks counts.
  const bool comment = name ? kawalek_surowy(raw, 0).starts_with("//") : raw.starts_with("//");
  if (!comment && st.czeka_selfillum && ascii::contains_ci(raw, "selfillum:")) {
    st.czeka_selfillum = false;
    const std::string_view piece = kawalek_surowy(raw, 1);
    if (!piece.empty() && !st.model.pusty()) {
      if (ascii::equals_ci(piece, "true"))
        st.model.ustaw_selfillum('1');
      else if (ascii::equals_ci(piece, "false"))
        st.model.ustaw_selfillum('2');
    }
  }
}

void apply_line_rules(std::string_view raw, const Codec& codec, TextModelState& st) {
  if (codec.ascii_keys_exact()) {
    // Most lines that hold a colon hold neither key: test the bytes first.
    if (!ascii::contains_ci(raw, "name:") &&
        !(st.czeka_selfillum && ascii::contains_ci(raw, "selfillum:")))
      return;
    apply_line_rules_raw(raw, codec, st);
    return;
  }
  std::string linia = codec.decode(raw);
  const bool comment = linia.starts_with("//");
  if (!comment && contains_ci(linia, "name:")) {
    oczysc_linie(linia);
    const auto czesci = podziel(linia);
    st.czeka_selfillum = true;
    if (czesci.size() >= 2) st.model.dodaj(czesci[1]);
  }
  if (!linia.starts_with("//") && st.czeka_selfillum && contains_ci(linia, "selfillum:")) {
    oczysc_linie(linia);
    const auto czesci = podziel(linia);
    st.czeka_selfillum = false;
    if (czesci.size() >= 2 && !st.model.pusty()) {
      if (equals_ci(czesci[1], "true"))
        st.model.ustaw_selfillum('1');
      else if (equals_ci(czesci[1], "false"))
        st.model.ustaw_selfillum('2');
    }
  }
}

// Hot: every byte of a text model passes here once (bench/run.sh). Models
// are mostly numbers, so a 'c' is rare: a block of 64 bytes without one is
// passed at once (the compiler turns the inner loop into vector compares).
std::size_t next_c(const char* p, std::size_t from, std::size_t end) {
  std::size_t i = from;
  for (; i + 64 <= end; i += 64) {
    unsigned char any = 0;
    for (std::size_t k = 0; k < 64; ++k)
      any |= static_cast<unsigned char>((p[i + k] | 0x20) == 'c');
    if (any) break;
  }
  for (; i < end; ++i)
    if ((p[i] | 0x20) == 'c') return i;
  return end;
}

// Reads a text model's lines into the model, and those of the files its
// include lines name in their place.
class T3dParser {
 public:
  T3dParser(const Codec& codec, const T3dIncludes* includes)
      : codec_(codec),
        includes_(includes),
        chain_(includes ? includes->path : std::string()),
        bytes_exact_(codec.ascii_keys_exact()) {
    st_.model.wczytano = true;
  }

  /// One file, its "(pN)" replaced by `params` when it is an included one.
  /// False when it could not be read.
  bool read(InputFile& file, const std::vector<std::string>* params);
  Model take() { return std::move(st_.model); }

 private:
  // p[0, end) holds whole lines, each followed by its terminator.
  void complete_lines(const char* p, std::size_t end, char term);
  // The same, include lines too.
  void lines_and_includes(const char* p, std::size_t end, char term);
  void include(std::string_view line);

  const Codec& codec_;
  const T3dIncludes* includes_;
  IncludeChain chain_;
  const bool bytes_exact_;
  TextModelState st_;
};

void T3dParser::complete_lines(const char* p, std::size_t end, char term) {
  const bool lf_mode = term == '\n';
  auto ends_key = [](const char* p, std::size_t colon, std::string_view key) {
    return colon >= key.size() &&
           ascii::starts_with_ci(std::string_view(p + colon - key.size(), key.size()), key);
  };
  std::size_t line_start = 0;
  std::size_t from = 0;
  while (from < end) {
    const void* colon = std::memchr(p + from, ':', end - from);
    if (!colon) break;
    const std::size_t c = static_cast<std::size_t>(static_cast<const char*>(colon) - p);
    // A line holds a key exactly when one of its colons ends one, and most
    // colons end other keys: look at the bytes before the colon first. (A
    // line end between them is no letter, so no key is made across lines.)
    if (bytes_exact_ && !ends_key(p, c, "name") && !ends_key(p, c, "selfillum")) {
      from = c + 1;
      continue;
    }
    // The line that holds the colon starts after the last terminator before it.
    if (const std::size_t k = last_of(p, line_start, c, term); k != c) line_start = k + 1;
    if (!lf_mode && line_start < c && p[line_start] == '\n' && line_start > 0 &&
        p[line_start - 1] == '\r')
      ++line_start;
    const void* t = std::memchr(p + c, term, end - c);
    const std::size_t line_end = t ? static_cast<std::size_t>(static_cast<const char*>(t) - p) : end;
    apply_line_rules(std::string_view(p + line_start, line_end - line_start), codec_, st_);
    line_start = line_end + 1;
    if (!lf_mode && line_start < end && p[line_start] == '\n') ++line_start;
    from = line_start;
  }
}

void T3dParser::lines_and_includes(const char* p, std::size_t end, char term) {
  if (!includes_) {
    complete_lines(p, end, term);
    return;
  }
  const bool lf_mode = term == '\n';
  // An include line's first piece is "include": find its 'c', then the line.
  std::size_t done = 0;
  for (std::size_t c = next_c(p, 0, end); c < end; c = next_c(p, c + 1, end)) {
    if (c < 2 || c + 5 > end || !ascii::starts_with_ci(std::string_view(p + c - 2, 7), "include"))
      continue;
    const std::size_t word = c - 2;
    if (c + 5 < end && p[c + 5] != term && !czy_odstep(p[c + 5])) continue;
    std::size_t line_start = last_of(p, done, word, term);
    line_start = line_start == word ? done : line_start + 1;
    if (!lf_mode && line_start < word && p[line_start] == '\n' && line_start > 0 &&
        p[line_start - 1] == '\r')
      ++line_start;
    bool first = true;
    for (std::size_t i = line_start; i < word && first; ++i) first = czy_odstep(p[i]);
    if (!first) continue;
    const void* t = std::memchr(p + c, term, end - c);
    const std::size_t line_end = t ? static_cast<std::size_t>(static_cast<const char*>(t) - p) : end;
    complete_lines(p + done, line_start - done, term);
    include(std::string_view(p + line_start, line_end - line_start));
    done = line_end + 1;
    if (!lf_mode && done < end && p[done] == '\n') ++done;
    if (done >= end) return;
    c = done - 1;
  }
  complete_lines(p + done, end - done, term);
}

void T3dParser::include(std::string_view line) {
  // "include FILE PARAM... end": the pieces of the raw line, as cleaning cuts them.
  std::string_view file;
  std::vector<std::string> params;
  for (std::size_t i = nastepny(line, 0, false), k = 0; i < line.size(); ++k) {
    const std::size_t stop = nastepny(line, i, true);
    const std::string_view piece = line.substr(i, stop - i);
    if (k > 0 && ascii::equals_ci(piece, "end")) break;
    if (k == 1) file = piece;
    if (k > 1) params.emplace_back(piece);
    i = nastepny(line, stop, false);
  }
  if (file.empty()) return;
  std::string path;
  const auto opened = open_included(includes_->fs, includes_->katalog_danych, codec_.decode(file),
                                    chain_, includes_->warnings, path);
  if (!opened) return;
  // A file that cannot be read adds nothing: what it added is taken back.
  const std::size_t count = st_.model.liczba();
  const char last_state = count > 0 ? st_.model.selfillum(count - 1) : 0;
  const bool awaiting = st_.czeka_selfillum;
  chain_.enter(path);
  const bool ok = read(*opened, &params);
  chain_.leave();
  if (!ok) {
    st_.model.obetnij(count);
    if (count > 0) st_.model.ustaw_selfillum(last_state);
    st_.czeka_selfillum = awaiting;
    if (includes_->warnings) includes_->warnings->warning(warning_cannot_read(path));
  }
}

bool T3dParser::read(InputFile& file, const std::vector<std::string>* params) {
  bool failed = false;
  const bool lf_mode = holds_no_cr(file, &failed);
  if (failed) return false;
  const char term = lf_mode ? '\n' : '\r';
  constexpr std::size_t kChunk = 128 * 1024;

  // buf[0, len) holds the unprocessed bytes, from the start of a line on.
  // It is allocated once and grows only for a line longer than itself.
  ByteBuffer buf(static_cast<std::size_t>(std::min<std::uint64_t>(2 * kChunk, file.size() + 1)));
  std::size_t len = 0;
  std::size_t scanned = 0;  // bytes of buf already searched for a terminator
  bool skip_lf = false;     // the last line ended with a CR whose LF is still unread
  std::uint64_t at = 0;
  const std::uint64_t size = file.size();

  auto process = [&](const char* p, std::size_t end) {
    if (params && std::memchr(p, '(', end)) {
      const std::string text = substitute_parameters(std::string_view(p, end), *params);
      lines_and_includes(text.data(), text.size(), term);
    } else {
      lines_and_includes(p, end, term);
    }
  };

  while (at < size) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - at));
    if (buf.size() - len < want + 1) buf.resize(std::max(2 * buf.size(), len + want + 1));
    const std::int64_t n = file.read_at(at, buf.data() + len, want);
    if (n < 0) return false;
    if (n == 0) break;
    at += static_cast<std::uint64_t>(n);
    std::size_t begin = 0;
    if (skip_lf && len == 0 && buf[0] == '\n') begin = 1;
    skip_lf = false;
    len += static_cast<std::size_t>(n);
    // The last terminator in the new data closes every line before it.
    const std::size_t last = last_of(buf.data(), std::max(scanned, begin), len, term);
    if (last == len) {
      if (begin > 0) {
        std::memmove(buf.data(), buf.data() + begin, len - begin);
        len -= begin;
      }
      scanned = len;
      continue;
    }
    std::size_t consumed = last + 1;
    if (!lf_mode) {
      if (consumed < len && buf[consumed] == '\n')
        ++consumed;
      else if (consumed == len)
        skip_lf = true;
    }
    process(buf.data() + begin, consumed - begin);
    std::memmove(buf.data(), buf.data() + consumed, len - consumed);
    len -= consumed;
    scanned = 0;
  }
  // The last line needs no terminator.
  if (len > 0) {
    if (buf.size() == len)
      buf.push_back(term);
    else
      buf[len] = term;
    process(buf.data(), len + 1);
  }
  return true;
}

}  // namespace

ParsedModel parsuj_t3d(InputFile& file, const Codec& codec, const T3dIncludes* includes) {
  T3dParser parser(codec, includes);
  const bool ok = parser.read(file, nullptr);
  return {parser.take(), !ok};
}

}  // namespace kirsal
