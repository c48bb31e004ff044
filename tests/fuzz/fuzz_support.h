#pragma once
// Shared pieces of the fuzz targets: an in-memory file that may hand out its
// bytes in short reads, the two kinds of code page, and a check that stops
// the fuzzer. The plain references they check the readers against are the
// unit tests' (tests/unit/plain_rules.h).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../unit/plain_rules.h"

#include "platform/file_system.h"
#include "platform/text.h"

namespace kirsal::fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(cond)                                          \
  do {                                                            \
    if (!(cond)) ::kirsal::fuzz::fail(#cond, __FILE__, __LINE__); \
  } while (0)

inline std::uint64_t hash_of(std::string_view data) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : data) h = (h ^ c) * 1099511628211ull;
  return h;
}

/// A file in memory. A chopped file ends each read at the next of three cut
/// points taken from the data's hash (the interface allows short reads), so a
/// reader's handling of a line or marker cut by a read is tried at every
/// position, and a finding replays.
class MemoryFile : public InputFile {
 public:
  explicit MemoryFile(std::string_view bytes, bool chopped = false) : bytes_(bytes) {
    if (chopped && !bytes_.empty()) {
      std::uint64_t h = hash_of(bytes_);
      for (int k = 0; k < 3; ++k) {
        cuts_.push_back(1 + h % bytes_.size());
        h = h * 6364136223846793005ull + 1442695040888963407ull;
        h ^= h >> 29;
      }
      std::sort(cuts_.begin(), cuts_.end());
    }
  }
  std::uint64_t size() const override { return bytes_.size(); }
  std::int64_t read_at(std::uint64_t offset, char* buf, std::size_t n) override {
    if (offset >= bytes_.size()) return 0;
    std::size_t k = std::min<std::size_t>(n, bytes_.size() - offset);
    for (std::uint64_t cut : cuts_)
      if (cut > offset) {
        k = std::min<std::size_t>(k, cut - offset);
        break;
      }
    bytes_.copy(buf, k, offset);
    return static_cast<std::int64_t>(k);
  }

 private:
  std::string_view bytes_;
  std::vector<std::uint64_t> cuts_;
};

inline const Codec& cp1250() {
  static const Codec codec = *Codec::by_name("WINDOWS-1250");
  return codec;
}

inline const Codec& utf8() {
  static const Codec codec = *Codec::by_name("UTF-8");
  return codec;
}

}  // namespace kirsal::fuzz
