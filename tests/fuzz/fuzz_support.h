#pragma once
// Shared pieces of the fuzz targets besides the test support library (in-memory
// files, code pages, the result file's lines): the in-memory file of the
// fuzzer's bytes and a check that stops the fuzzer. The plain references they
// check the readers against are the unit tests' (tests/unit/plain_rules.h).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../unit/plain_rules.h"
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

/// A vehicle target's input: the vehicle file up to the first NUL, the
/// file it includes after it.
struct VehicleInput {
  std::string_view vehicle;
  std::string_view included;
};
inline VehicleInput vehicle_input(std::string_view input) {
  const std::string_view vehicle = input.substr(0, input.find('\0'));
  return {vehicle,
          vehicle.size() < input.size() ? input.substr(vehicle.size() + 1) : std::string_view()};
}

}  // namespace kirsal::fuzz
