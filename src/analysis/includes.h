#pragma once
// Included files: a text model or a vehicle file may stand, in place of an
// include line, for the lines of another file, with "(pN)" in them replaced
// by the include's parameters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kirsal {

class WarningSink;

/// Included files nest this deep at most: the includes of a file included at
/// this depth are not followed.
inline constexpr std::size_t kMaxIncludeDepth = 20;

/// `text` with every "(pN)" (any case, N one or more digits) replaced by
/// parameter N, counted from 1, or by "none" where there is no such parameter.
std::string substitute_parameters(std::string_view text, const std::vector<std::string>& params);

/// The files being read, the outermost first: a file already among them is
/// not read again, and nothing is read past kMaxIncludeDepth.
class IncludeChain {
 public:
  explicit IncludeChain(std::string outermost) { paths_.push_back(std::move(outermost)); }
  /// Whether `path` may be read now, included by the innermost file.
  bool admits(const std::string& path) const;
  bool deep_enough() const { return paths_.size() > kMaxIncludeDepth; }
  void enter(std::string path) { paths_.push_back(std::move(path)); }
  void leave() { paths_.pop_back(); }
  const std::string& innermost() const { return paths_.back(); }

 private:
  std::vector<std::string> paths_;
};

/// Opens the included file `relative` (as written in the include) below
/// `folder`, the name looked up ignoring case. Null, with a warning naming
/// `chain.innermost()`, when it is missing or cannot be opened; null without
/// one when the chain does not admit it. `path` is set to where it is.
std::unique_ptr<InputFile> open_included(FileSystem& fs, const std::string& folder,
                                         std::string_view relative, const IncludeChain& chain,
                                         WarningSink* warnings, std::string& path);

}  // namespace kirsal
