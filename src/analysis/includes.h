#pragma once
// Included files: a text model or a vehicle file may stand, in place of an
// include line, for the lines of another file, with "(pN)" in them replaced
// by the include's parameters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/budget.h"
#include "platform/file_system.h"
#include "platform/line_cutter.h"

namespace kirsal {

class WarningSink;

/// Included files nest this deep at most: the includes of a file included at
/// this depth are not followed.
inline constexpr std::size_t kMaxIncludeDepth = 20;

/// `text` with every "(pN)" (any case, N one or more digits) replaced by
/// parameter N, counted from 1, or by "none" where there is no such parameter,
/// up to its first `most` bytes: a line is no longer with its parameters in
/// place than any other line.
std::string substitute_parameters(std::string_view text, const std::vector<std::string>& params,
                                  std::size_t most = kLongestHeld);

/// The files being read, the outermost first: a file already among them is
/// not read again, and nothing is read past kMaxIncludeDepth. Files are told
/// apart by their identity where the file system gives one, so that another
/// spelling of a file being read (letter case on Windows, "..", a link) does
/// not read it again.
class IncludeChain {
 public:
  IncludeChain(FileSystem& fs, std::string outermost) : fs_(fs) { enter(std::move(outermost)); }
  /// Whether `path` may be read now, included by the innermost file.
  bool admits(const std::string& path);
  bool deep_enough() const { return files_.size() > kMaxIncludeDepth; }
  void enter(std::string path) { files_.push_back({std::move(path), std::nullopt}); }
  void leave() { files_.pop_back(); }
  const std::string& innermost() const { return files_.back().path; }

 private:
  struct File {
    std::string path;
    std::optional<std::string> key;  // asked for only once an include is met
  };
  const std::string& key_of(File& f);

  FileSystem& fs_;
  std::vector<File> files_;
};

/// Opens the included file `relative` (as written in the include) below
/// `folder`, the name looked up ignoring case, as one of `budget`'s opens and
/// read within it. Null, with a warning naming `chain.innermost()`, when it
/// is missing or cannot be opened; null without one when the chain does not
/// admit it or the budget is spent. `path` is set to where it is. The caller
/// passes the budget when the file was cut().
std::unique_ptr<BudgetedFile> open_included(FileSystem& fs, const std::string& folder,
                                            std::string_view relative, IncludeChain& chain,
                                            WarningSink* warnings, std::string& path,
                                            Budget& budget);

}  // namespace kirsal
