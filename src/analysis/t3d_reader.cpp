// The text model: "name:" lines give submodels, the first "selfillum:" line
// after a name line gives that submodel's self-illumination.
//
// Both keys hold a ':', and most of a model is vertex lines without one, so
// each block of lines is searched for ':' (and for the include lines) and
// only the lines that hold one go through the rules.

#include "analysis/t3d_reader.h"

#include <optional>
#include <utility>
#include <vector>

#include "analysis/ascii_ci.h"
#include "analysis/includes.h"
#include "analysis/oczysc_linie.h"
#include "analysis/selfillum.h"
#include "analysis/warnings.h"
#include "platform/byte_scan.h"
#include "platform/line_reader.h"

namespace kirsal {

namespace {

struct TextModelState {
  Model model;
  bool czeka_selfillum = false;
};

// What the rules compare and add, for a line of raw bytes whose ASCII keys
// can be searched as they are (Codec::ascii_keys_exact): only the piece that
// is kept is decoded, straight into the model.
struct RawLine {
  const Codec& codec;
  static bool holds(std::string_view s, std::string_view key) { return ascii::contains_ci(s, key); }
  static bool is(std::string_view s, std::string_view word) { return ascii::equals_ci(s, word); }
  void add(Model& model, std::string_view piece) const { model.dodaj(piece, codec); }
};

// ... and for a line decoded first.
struct DecodedLine {
  static bool holds(std::string_view s, std::string_view key) { return contains_ci(s, key); }
  static bool is(std::string_view s, std::string_view word) { return equals_ci(s, word); }
  static void add(Model& model, std::string_view piece) { model.dodaj(piece); }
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
      text.add(st.model, piece);
  }
  // A name line is cleaned before the next rule, so a comment mark after blanks then counts.
  const bool comment = name ? kawalek_surowy(line, 0).starts_with("//") : line.starts_with("//");
  if (!comment && st.czeka_selfillum && text.holds(line, "selfillum:")) {
    st.czeka_selfillum = false;
    const std::string_view piece = kawalek_surowy(line, 1);
    if (!piece.empty() && !st.model.pusty()) {
      if (text.is(piece, "true"))
        st.model.ustaw_selfillum(kSelfIllumOn);
      else if (text.is(piece, "false"))
        st.model.ustaw_selfillum(kSelfIllumOff);
    }
  }
}

// Reads a text model's lines into the model, and those of the files its
// include lines name in their place.
class T3dParser {
 public:
  T3dParser(const Codec& codec, const T3dIncludes* includes, Budget& budget)
      : codec_(codec), includes_(includes), budget_(budget) {
    if (includes) chain_.emplace(includes->fs, includes->path);
    st_.model.wczytano = true;
  }

  /// One file, its "(pN)" replaced by `params` when it is an included one.
  /// False when it could not be read.
  bool read(InputFile& file, const std::vector<std::string>* params) {
    LineBlocks blocks(file);
    std::string_view block;
    while (!budget_.spent() && blocks.next(block)) {
      if (params && block.find('(') != std::string_view::npos)
        with_parameters(block, blocks.ends(), *params);
      else
        lines_and_includes(block, blocks.ends());
      budget_.rows(st_.model.liczba());
    }
    return !blocks.failed();
  }
  Model take() { return std::move(st_.model); }

 private:
  void lines_and_includes(std::string_view block, LineEnds ends);
  void with_parameters(std::string_view block, LineEnds ends,
                       const std::vector<std::string>& params);
  void include(std::string_view line);

  const Codec& codec_;
  const T3dIncludes* includes_;
  Budget& budget_;
  std::optional<IncludeChain> chain_;  // with includes only
  TextModelState st_;
};

// Hot: every byte of every text model passes here (bench/scan_bench.cpp, bench/run.sh).
// One scan stops at each ':' (both keys end in one) and each "cl" (an include
// line's first piece is "include"); most of a model is vertex lines with
// neither, and only the lines that hold a key or are an include line go on.
void T3dParser::lines_and_includes(std::string_view block, LineEnds ends) {
  const bool bytes_exact = codec_.ascii_keys_exact();
  auto ends_key = [&](std::size_t colon, std::string_view key) {
    return colon >= key.size() && ascii::starts_with_ci(block.substr(colon - key.size()), key);
  };
  auto include_word = [&](std::size_t cl) {
    if (cl < 2 || !ascii::starts_with_ci(block.substr(cl - 2), "include")) return false;
    return cl + 5 >= block.size() || block[cl + 5] == ends.terminator() ||
           czy_odstep(block[cl + 5]);
  };
  std::size_t line_start = 0;  // a line's first byte at or before the next hit
  // The line that holds a hit starts after the last line end before it.
  auto line_of = [&](std::size_t at) {
    if (const std::size_t t = find_last(block, line_start, at, ends.terminator()); t != at)
      line_start = ends.after(block, t);
    return cut_line(block, line_start, ends);
  };
  for (std::size_t from = 0; from < block.size();) {
    const std::size_t at = find_colon_or_pair_ci(block, from, 'c', 'l');
    if (at >= block.size()) return;
    from = at + 1;
    if (block[at] == ':') {
      // A line holds a key exactly when one of its colons ends one, and most
      // colons end other keys: look at the bytes before the colon first. (A
      // line end between them is no letter, so no key is made across lines.)
      if (bytes_exact && !ends_key(at, "name") && !ends_key(at, "selfillum")) continue;
      const Line line = line_of(at);
      if (bytes_exact)
        apply_line_rules(line.bytes, RawLine{codec_}, st_);
      else
        apply_line_rules(codec_.decode(line.bytes), DecodedLine{}, st_);
      line_start = from = line.next;
    } else if (includes_ && include_word(at)) {
      const Line line = line_of(at);
      bool first = true;
      for (std::size_t i = line_start; i < at - 2 && first; ++i) first = czy_odstep(block[i]);
      if (!first) continue;
      include(line.bytes);
      line_start = from = line.next;
    }
  }
}

// The lines of a block of an included file with "(pN)" in place, each no
// longer than any line, read some hundred KB at a time: a parameter may be
// as long as a line, and a part may hold it in every line.
void T3dParser::with_parameters(std::string_view block, LineEnds ends,
                                const std::vector<std::string>& params) {
  constexpr std::size_t kAtOnce = 256 * 1024;
  std::string lines;
  for (std::size_t at = 0; at < block.size() && !budget_.spent();) {
    const Line line = cut_line(block, at, ends);
    at = line.next;
    if (line.bytes.find('(') == std::string_view::npos) {
      lines.append(line.bytes);
    } else {
      const std::string with = substitute_parameters(line.bytes, params);
      if (with.size() > line.bytes.size()) budget_.bytes(with.size() - line.bytes.size());
      lines.append(with);
    }
    lines += ends.terminator();
    if (lines.size() >= kAtOnce || at >= block.size()) {
      lines_and_includes(lines, ends);
      lines.clear();
    }
  }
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
  const auto opened = open_included(includes_->fs, includes_->sciezka_dostepu, codec_.decode(file),
                                    *chain_, includes_->warnings, path, budget_);
  if (!opened) return;
  // A file that cannot be read adds nothing: what it added is taken back.
  const std::size_t count = st_.model.liczba();
  const char last_state = count > 0 ? st_.model.selfillum(count - 1) : 0;
  const bool awaiting = st_.czeka_selfillum;
  chain_->enter(path);
  const bool ok = read(*opened, &params);
  chain_->leave();
  if (opened->cut()) budget_.pass(Budget::Limit::kBytes);
  if (!ok) {
    st_.model.obetnij(count);
    if (count > 0) st_.model.ustaw_selfillum(last_state);
    st_.czeka_selfillum = awaiting;
    if (includes_->warnings) includes_->warnings->warning(warning_cannot_read(path));
  }
}

}  // namespace

ParsedModel parsuj_t3d(InputFile& file, const Codec& codec, const T3dIncludes* includes,
                       Budget& budget) {
  T3dParser parser(codec, includes, budget);
  const bool ok = parser.read(file, nullptr);
  return {parser.take(), !ok};
}

ParsedModel parsuj_t3d(InputFile& file, const Codec& codec) {
  Budget budget(kModelLimits);
  return parsuj_t3d(file, codec, nullptr, budget);
}

ParsedModel parsuj_t3d(InputFile& file, const Codec& codec, const T3dIncludes& includes) {
  Budget budget(kModelLimits);
  return parsuj_t3d(file, codec, &includes, budget);
}

}  // namespace kirsal
