#pragma once

#include <string>

namespace kirsal {

/// Where the analysis tells about files it could not read. The analysis goes on.
class WarningSink {
 public:
  virtual ~WarningSink() = default;
  virtual void warning(const std::string& text) = 0;
};

/// Warning texts.
std::string warning_cannot_read(const std::string& path);
/// A file dropped because the memory left could not hold its reading.
std::string warning_out_of_memory(const std::string& path);
/// A file that `including` includes is not there.
std::string warning_missing_include(const std::string& path, const std::string& including);

}  // namespace kirsal
