#pragma once
// Shared pieces of the fuzz targets besides the test support library (in-memory
// files, code pages, the result file's lines): a plain line splitter to check
// the readers against, and a check that stops the fuzzer.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../unit/test_support.h"

namespace kirsal::fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(cond)                                          \
  do {                                                            \
    if (!(cond)) ::kirsal::fuzz::fail(#cond, __FILE__, __LINE__); \
  } while (0)

using test::cp1250;
using test::utf8;

/// An in-memory file of the fuzzer's bytes, read whole or in short reads.
inline test::MemoryFile memory_file(std::string_view bytes, bool chopped) {
  return test::MemoryFile(std::string(bytes), chopped ? test::MemoryFile::Reads::kChopped
                                                      : test::MemoryFile::Reads::kWhole);
}

/// The lines of a text file, split the slow and obvious way: CR LF or a lone
/// CR ends a line, except in a file without any CR, where LF does.
inline std::vector<std::string_view> plain_lines(std::string_view data) {
  std::vector<std::string_view> lines;
  const bool lf_mode = data.find('\r') == std::string_view::npos;
  std::size_t start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != (lf_mode ? '\n' : '\r')) continue;
    lines.push_back(data.substr(start, i - start));
    if (!lf_mode && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < data.size()) lines.push_back(data.substr(start));
  return lines;
}

}  // namespace kirsal::fuzz
