#pragma once
// Plain references for the readers' equivalence tests and the fuzz targets:
// the rules written the slow and obvious way, byte by byte and line by line,
// with nothing shared with the readers beyond the line cleaner and the text
// comparisons.

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kirsal::test {

/// The lines of a text file: CR LF or a lone CR ends a line, except in a
/// file without any CR, where LF does; a last line needs no terminator.
/// Each line is kept up to its first kLongestHeld bytes.
std::vector<std::string_view> plain_lines(std::string_view bytes);

struct TextModelRow {
  std::string nazwa;
  char selfillum = 0;  // '1' true, '2' false, 0 no statement
  bool operator==(const TextModelRow&) const = default;
};

/// A text model's rows: each line decoded, and a line that holds "name:" or
/// "selfillum:" cleaned and split before its pieces are looked at.
std::vector<TextModelRow> text_model_rows(std::string_view bytes, const Codec& codec);

/// The same for a model whose include lines are followed: a line whose
/// first piece is "include" in any ASCII case goes to no rule, and stands
/// for the lines of `part` when its second piece is `part_name`, for none
/// otherwise.
std::vector<TextModelRow> text_model_rows(std::string_view bytes, const Codec& codec,
                                          std::string_view part_name, std::string_view part);

/// The tokens of a vehicle file as the simulator cuts them, byte by byte:
/// separators space, tab, CR, LF and ';'; "//" to the end of the line and
/// "/*" to "*/" left out, also inside a token, which they end; a '"' glues
/// everything up to the next '"' into the token ('\\' taking the next byte
/// as it is); a byte order mark at the start dropped. Each token up to its
/// first kLongestHeld bytes.
std::vector<std::string> simulator_tokens(std::string_view bytes);

}  // namespace kirsal::test
