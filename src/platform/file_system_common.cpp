/*
 * Finds a path's last component as a view, copying nothing.
 */
#include "platform/file_system.h"

namespace kirsal {

std::string_view file_name_of(std::string_view path) {
  const auto pos = path.find_last_of(kSeparator);
  // A path ending in the separator gives an empty name.
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

}  // namespace kirsal
