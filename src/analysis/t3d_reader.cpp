// The text model: "name:" lines give submodels, the first "selfillum:" line
// after a name line gives that submodel's self-illumination.
//
// Both keys hold a ':', and most of a model is vertex lines without one, so
// each block of lines is searched for ':' and only the lines that hold one
// go through the rules.

#include <cstring>
#include <utility>

#include "analysis/ascii_ci.h"
#include "analysis/model_reader.h"
#include "analysis/oczysc_linie.h"
#include "platform/byte_scan.h"
#include "platform/line_reader.h"

namespace kirsal {

namespace {

struct TextModelState {
  Model model;
  bool czeka_selfillum = false;
};

// What the rules compare and keep, for a line of raw bytes whose ASCII keys
// can be searched as they are (Codec::ascii_keys_exact): only the piece that
// is kept is decoded.
struct RawLine {
  const Codec& codec;
  static bool holds(std::string_view s, std::string_view key) { return ascii::contains_ci(s, key); }
  static bool is(std::string_view s, std::string_view word) { return ascii::equals_ci(s, word); }
  std::string keep(std::string_view piece) const { return codec.decode(piece); }
};

// ... and for a line decoded first.
struct DecodedLine {
  static bool holds(std::string_view s, std::string_view key) { return contains_ci(s, key); }
  static bool is(std::string_view s, std::string_view word) { return equals_ci(s, word); }
  static std::string_view keep(std::string_view piece) { return piece; }
};

// The rules on one line, read from the line as it stands: a key holds no
// blank, so it is in the line where it is in the cleaned one, and the
// cleaned line's pieces are the line's runs of non-blank bytes.
template <typename Text>
void apply_line_rules(std::string_view line, const Text& text, TextModelState& st) {
  const bool name = !line.starts_with("//") && text.holds(line, "name:");
  if (name) {
    st.czeka_selfillum = true;
    if (const std::string_view piece = kawalek_surowy(line, 1); !piece.empty())
      st.model.dodaj(text.keep(piece));
  }
  // A name line is cleaned before the next rule, so a comment mark after blanks then counts.
  const bool comment = name ? kawalek_surowy(line, 0).starts_with("//") : line.starts_with("//");
  if (!comment && st.czeka_selfillum && text.holds(line, "selfillum:")) {
    st.czeka_selfillum = false;
    const std::string_view piece = kawalek_surowy(line, 1);
    if (!piece.empty() && !st.model.pusty()) {
      if (text.is(piece, "true"))
        st.model.ustaw_selfillum('1');
      else if (text.is(piece, "false"))
        st.model.ustaw_selfillum('2');
    }
  }
}

// Hot: every byte of every text model passes here (bench/scan_bench.cpp, bench/run.sh).
// The lines of a block of whole lines that hold a ':' through the rules.
void apply_rules_to_block(std::string_view block, LineEnds ends, const Codec& codec,
                          TextModelState& st) {
  const bool bytes_exact = codec.ascii_keys_exact();
  auto ends_key = [&](std::size_t colon, std::string_view key) {
    return colon >= key.size() && ascii::starts_with_ci(block.substr(colon - key.size()), key);
  };
  std::size_t line_start = 0;  // a line's first byte at or before the next colon
  std::size_t from = 0;
  while (from < block.size()) {
    const void* colon = std::memchr(block.data() + from, ':', block.size() - from);
    if (!colon) break;
    const auto c = static_cast<std::size_t>(static_cast<const char*>(colon) - block.data());
    // A line holds a key exactly when one of its colons ends one, and most
    // colons end other keys: look at the bytes before the colon first. (A
    // line end between them is no letter, so no key is made across lines.)
    if (bytes_exact && !ends_key(c, "name") && !ends_key(c, "selfillum")) {
      from = c + 1;
      continue;
    }
    // The line that holds the colon starts after the last line end before it.
    if (const std::size_t t = find_last(block, line_start, c, ends.terminator()); t != c)
      line_start = ends.after(block, t);
    const Line line = cut_line(block, line_start, ends);
    if (bytes_exact)
      apply_line_rules(line.bytes, RawLine{codec}, st);
    else
      apply_line_rules(codec.decode(line.bytes), DecodedLine{}, st);
    line_start = from = line.next;
  }
}

}  // namespace

ParsedModel parsuj_t3d(InputFile& file, const Codec& codec) {
  TextModelState st;
  st.model.wczytano = true;
  LineBlocks blocks(file);
  std::string_view block;
  while (blocks.next(block)) apply_rules_to_block(block, blocks.ends(), codec, st);
  return {std::move(st.model), blocks.failed()};
}

}  // namespace kirsal
