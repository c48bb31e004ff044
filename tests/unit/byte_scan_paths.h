#pragma once
// Runs a test once on each byte scanner path (plain, SSE2); a path the
// processor or the build lacks is skipped with a message.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/byte_scan.h"

namespace kirsal {

inline void PrintTo(ByteScanPath path, std::ostream* os) { *os << byte_scan_path_name(path); }

}  // namespace kirsal

namespace kirsal::test {

class OnEveryByteScanPath : public ::testing::TestWithParam<ByteScanPath> {
 protected:
  void SetUp() override {
    if (!byte_scan_path_supported(GetParam()))
      GTEST_SKIP() << "no " << byte_scan_path_name(GetParam()) << " path on this processor";
    saved_ = byte_scan_path();
    ASSERT_TRUE(use_byte_scan_path(GetParam()));
  }
  void TearDown() override { use_byte_scan_path(saved_); }

 private:
  ByteScanPath saved_ = ByteScanPath::plain;
};

inline const auto kEveryByteScanPath = ::testing::Values(ByteScanPath::plain, ByteScanPath::sse2);

inline std::string path_name(const ::testing::TestParamInfo<ByteScanPath>& info) {
  return byte_scan_path_name(info.param);
}

}  // namespace kirsal::test
