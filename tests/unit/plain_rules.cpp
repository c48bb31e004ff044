/*
 * Turns bytes into expected results one step at a time, for other readers to be compared with.
 * Both text_model_rows functions push the lines of plain_lines through one TextModelRules, whose
 * flag carries from line to line, so order matters; the longer one feeds a part's lines in at the
 * include. simulator_tokens walks the bytes itself and shares just the length cap.
 */
#include "plain_rules.h"

#include <utility>

#include "analysis/ascii_ci.h"
#include "analysis/oczysc_linie.h"
#include "platform/line_cutter.h"

namespace kirsal::test {

std::vector<std::string_view> plain_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  // One CR anywhere changes the rule for the whole text: "a\nb\r" is the single line "a\nb".
  const bool lf_only = bytes.find('\r') == std::string_view::npos;
  auto add = [&](std::string_view line) { lines.push_back(line.substr(0, kLongestHeld)); };
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != (lf_only ? '\n' : '\r')) continue;
    add(bytes.substr(start, i - start));
    // Without this step the LF of a CR LF would open the next line.
    if (!lf_only && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) add(bytes.substr(start));
  return lines;
}

namespace {

struct TextModelRules {
  const Codec& codec;
  std::vector<TextModelRow> rows;
  bool czeka_selfillum = false;

  void line(std::string_view raw) {
    std::string linia = codec.decode(raw);
    if (!linia.starts_with("//") && contains_ci(linia, "name:")) {
      oczysc_linie(linia);
      const auto czesci = podziel(linia);
      // Set even when no name follows: after "name: a" and a bare "name:", a "selfillum: true"
      // still marks a.
      czeka_selfillum = true;
      if (czesci.size() >= 2) rows.push_back({std::string(czesci[1]), 0});
    }
    // No else: "name: a selfillum: true" reaches this too, finds "a" as its second piece and uses
    // up the flag without a state.
    if (!linia.starts_with("//") && czeka_selfillum && contains_ci(linia, "selfillum:")) {
      oczysc_linie(linia);
      const auto czesci = podziel(linia);
      czeka_selfillum = false;
      if (czesci.size() >= 2 && !rows.empty()) {
        if (equals_ci(czesci[1], "true")) rows.back().selfillum = '1';
        if (equals_ci(czesci[1], "false")) rows.back().selfillum = '2';
      }
    }
  }
};

}  // namespace

std::vector<TextModelRow> text_model_rows(std::string_view bytes, const Codec& codec) {
  TextModelRules rules{codec, {}};
  for (const std::string_view raw : plain_lines(bytes)) rules.line(raw);
  return std::move(rules.rows);
}

std::vector<TextModelRow> text_model_rows(std::string_view bytes, const Codec& codec,
                                          std::string_view part_name, std::string_view part) {
  TextModelRules rules{codec, {}};
  for (const std::string_view raw : plain_lines(bytes)) {
    std::string linia(raw);
    oczysc_linie(linia);
    const auto czesci = podziel(linia);
    if (czesci.empty() || !ascii::equals_ci(czesci[0], "include")) {
      rules.line(raw);
      continue;
    }
    if (czesci.size() >= 2 && czesci[1] == part_name)
      for (const std::string_view part_raw : plain_lines(part)) rules.line(part_raw);
  }
  return std::move(rules.rows);
}

std::vector<std::string> simulator_tokens(std::string_view b) {
  std::vector<std::string> tokens;
  std::string cur;
  // Tells an empty quoted token from no token at all.
  bool have = false;
  auto flush = [&] {
    if (have) tokens.push_back(cur.substr(0, kLongestHeld));
    cur.clear();
    have = false;
  };
  std::size_t i = b.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < b.size()) {
    const char c = b[i];
    const bool next_slash = i + 1 < b.size() && b[i + 1] == '/';
    const bool next_star = i + 1 < b.size() && b[i + 1] == '*';
    if (c == '"') {
      have = true;
      for (++i; i < b.size() && b[i] != '"'; ++i) {
        if (b[i] == '\\' && i + 1 < b.size()) ++i;
        cur += b[i];
      }
      if (i < b.size()) ++i;
    } else if (c == '/' && next_slash) {
      flush();
      while (i < b.size() && b[i] != '\r' && b[i] != '\n') ++i;
    } else if (c == '/' && next_star) {
      flush();
      const std::size_t end = b.find("*/", i + 2);
      i = end == std::string_view::npos ? b.size() : end + 2;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
      flush();
      ++i;
    } else {
      cur += c;
      have = true;
      ++i;
    }
  }
  flush();
  return tokens;
}

}  // namespace kirsal::test
