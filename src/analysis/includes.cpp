/*
 * Puts parameters into the lines of included files and decides whether an included file may be
 * opened. The name is looked up, the chain is asked about the path found, and only then is the
 * file opened, wrapped so that reading it draws on the budget. Opening does not add to the chain:
 * the caller enters the path before reading and leaves it afterwards, or a file including itself
 * would go unnoticed.
 */
#include "analysis/includes.h"

#include <algorithm>

#include "analysis/ascii_ci.h"
#include "analysis/warnings.h"
#include "platform/path_lookup.h"

namespace kirsal {

std::string substitute_parameters(std::string_view text, const std::vector<std::string>& params,
                                  std::size_t most) {
  std::string out;
  out.reserve(std::min(text.size(), most));
  std::size_t done = 0;
  for (std::size_t at = text.find('('); at != std::string_view::npos; at = text.find('(', at + 1)) {
    if (at + 3 >= text.size() || ascii::lower(text[at + 1]) != 'p') continue;
    std::size_t end = at + 2;
    std::size_t n = 0;
    // Digits stop counting once n exceeds the number of parameters: with two, "(p1234)" leaves n
    // at 12, which gives "none".
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end)
      if (n <= params.size())
        n = n * 10 + static_cast<std::size_t>(text[end] - '0');  // no overflow

    if (end == at + 2 || end >= text.size() || text[end] != ')') continue;
    out.append(text.substr(done, at - done));
    out += (n >= 1 && n <= params.size()) ? std::string_view(params[n - 1]) : "none";
    done = end + 1;
    // The search resumes in `text`, so a "(pN)" inside a parameter's value is not replaced in
    // turn.
    at = end;
    // Returning here also keeps `most - out.size()` below from wrapping round.
    if (out.size() >= most) {
      out.resize(most);
      return out;
    }
  }
  out.append(text.substr(done, most - out.size()));
  return out;
}

const std::string& IncludeChain::key_of(File& f) {
  // Without an identity the path itself is the key, so other spellings then count as other files.
  if (!f.key) f.key = fs_.file_identity(f.path).value_or(f.path);
  return *f.key;
}

bool IncludeChain::admits(const std::string& path) {
  if (deep_enough()) return false;
  File candidate{path, std::nullopt};
  const std::string& key = key_of(candidate);
  return std::none_of(files_.begin(), files_.end(), [&](File& f) { return key_of(f) == key; });
}

std::unique_ptr<BudgetedFile> open_included(FileSystem& fs, const std::string& folder,
                                            std::string_view relative, IncludeChain& chain,
                                            WarningSink* warnings, std::string& path,
                                            Budget& budget) {
  // Depth comes first, so an include nested too deep never asks the budget for an open.
  if (chain.deep_enough() || !budget.open()) return nullptr;
  const FoundPath found = find_ignoring_case(fs, folder, relative);
  path = found.path;
  const bool absent = found.absent;
  if (!chain.admits(path)) return nullptr;
  // Only a file is opened: a pipe, folder or device there is not missing,
  // it cannot be read (and a pipe opened for reading would wait).
  std::unique_ptr<InputFile> file = !absent && fs.file_length(path) ? fs.open_read(path) : nullptr;
  if (!file) {
    if (warnings)
      warnings->warning(!absent && fs.exists(path)
                            ? warning_cannot_read(path)
                            : warning_missing_include(path, chain.innermost()));
    return nullptr;
  }
  return std::make_unique<BudgetedFile>(std::move(file), budget);
}

}  // namespace kirsal
