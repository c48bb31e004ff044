// The byte scanners give what a byte-by-byte look gives, on every path.

#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "byte_scan_paths.h"

namespace kirsal {
namespace {

using namespace std::string_literals;

class ByteScan : public test::OnEveryByteScanPath {};
INSTANTIATE_TEST_SUITE_P(Paths, ByteScan, test::kEveryByteScanPath, test::path_name);

bool bit(const std::vector<std::uint64_t>& mask, std::size_t i) {
  return (mask[i / 64] >> (i % 64)) & 1;
}

// Buffers of every length up to a few words, so that each path's whole words,
// its tail and the byte after a word's last one are all met; the line ends
// of both kinds of file; the pairs in one group, in several, and more groups
// than the wide path takes at once.
TEST_P(ByteScan, MasksMarkBlanksLetterPairsAndLines) {
  const std::vector<std::vector<LetterPair>> pair_sets = {
      {{'m', 'o'}, {'r', 'o'}},
      {{'m', 'o'}, {'c', 'a'}, {'r', 'o'}, {'i', 'n'}},
      {{'m', 'o'}, {'c', 'a'}, {'r', 'x'}, {'i', 'n'}, {'o', 'm'}},
  };
  const std::string alphabet = " \t;mMrRoOxXcCaAiInN{\r\n\0\x80\xed\xef\xfb\x2d\x4d"s;
  const std::string sparse = " \t;  \r\n\r\r\n\nx"s;
  std::mt19937 rng(11);
  ByteMasks masks;
  for (const auto& pair_set : pair_sets) {
    const LetterPairs pairs(pair_set);
    auto is_pair = [&](char a, char b) {
      for (const LetterPair& p : pair_set)
        if ((a == p.first || a == p.first - 32) && (b == p.second || b == p.second - 32))
          return true;
      return false;
    };
    for (const bool holds_cr : {true, false}) {
      const LineEnds ends(holds_cr);
      const char terminator = holds_cr ? '\r' : '\n';
      for (std::size_t size = 0; size <= 300; ++size) {
        for (int round = 0; round < 4; ++round) {
          // Half the buffers mostly blanks and line ends, for long runs of them.
          const std::string& bytes = round % 2 == 0 ? alphabet : sparse;
          std::string data(size, ' ');
          for (char& ch : data) ch = bytes[rng() % bytes.size()];
          mark_line_masks(data, ends, pairs, masks);
          for (const auto* mask :
               {&masks.blank, &masks.pairs, &masks.ends, &masks.firsts, &masks.brace})
            ASSERT_EQ(mask->size(), (size + 63) / 64);
          bool line_start = true;  // no piece of the line seen yet
          for (std::size_t i = 0; i < masks.blank.size() * 64; ++i) {
            const char ch = i < size ? data[i] : 'x';
            const bool blank = i < size && (ch == ' ' || ch == '\t' || ch == ';');
            const bool pair = i + 1 < size && is_pair(ch, data[i + 1]);
            const bool end = i < size && ch == terminator;
            const bool end_lf = holds_cr && i > 0 && i < size && ch == '\n' && data[i - 1] == '\r';
            const bool first = i < size && line_start && !blank && !end && !end_lf;
            if (end) line_start = true;
            if (first) line_start = false;
            const std::string at = "size " + std::to_string(size) + " byte " + std::to_string(i) +
                                   (holds_cr ? " CR" : " LF");
            ASSERT_EQ(bit(masks.blank, i), blank) << at;
            ASSERT_EQ(bit(masks.pairs, i), pair) << at;
            ASSERT_EQ(bit(masks.ends, i), end) << at;
            ASSERT_EQ(bit(masks.firsts, i), first) << at;
            ASSERT_EQ(bit(masks.brace, i), i < size && ch == '{') << at;
          }
        }
      }
    }
  }
}

std::size_t nam0_one_by_one(const std::string& data) {
  for (std::size_t i = 0; i + 4 <= data.size(); ++i)
    if ((data[i] | 0x20) == 'n' && (data[i + 1] | 0x20) == 'a' && (data[i + 2] | 0x20) == 'm' &&
        data[i + 3] == '0')
      return i;
  return data.size();
}

TEST_P(ByteScan, FirstNam0BehindNearMisses) {
  // Bytes that pass each path's filters ("m0", a lone "0", broken markers).
  const std::string near_misses = "0na0NAM\0na m0am0xnaM 0m0n0\xee\xcd"s;
  for (std::size_t at = 0; at <= 400; ++at) {
    std::string data;
    while (data.size() < at) data += near_misses;
    data.resize(at);
    ASSERT_EQ(find_nam0(data), at) << "no marker, " << at << " bytes";
    for (const char* marker : {"nam0", "NAM0", "nAm0"}) {
      const std::string with = data + marker + near_misses + "nam0";
      ASSERT_EQ(find_nam0(with), at) << marker << " at " << at;
    }
  }
  std::mt19937 rng(12);
  const std::string alphabet = "nNaAmM0\0x"s;
  for (int round = 0; round < 3000; ++round) {
    std::string data(rng() % 400, ' ');
    for (char& ch : data) ch = alphabet[rng() % alphabet.size()];
    ASSERT_EQ(find_nam0(data), nam0_one_by_one(data)) << "round " << round;
  }
}

std::size_t colon_or_pair_one_by_one(const std::string& data, std::size_t from) {
  for (std::size_t i = from; i < data.size(); ++i)
    if (data[i] == ':' || ((data[i] == 'c' || data[i] == 'C') && i + 1 < data.size() &&
                           (data[i + 1] == 'l' || data[i + 1] == 'L')))
      return i;
  return data.size();
}

// Vertex-line bytes, which each path passes over in wholes, with rare hits
// and near misses among them: bytes just above '9', ':' and the letters
// with bit 0x20 cleared or the top bit set, a lone "c" or "l".
TEST_P(ByteScan, FirstColonOrLetterPairInAnyCase) {
  const std::string filler = "0123456789.- \t\r\n\x01"s;
  const std::string rare = ":;cClL\x1a\xba\xe3\xcc\x83\x7f\xff"s;
  std::mt19937 rng(14);
  for (std::size_t size = 0; size <= 700; ++size) {
    for (int round = 0; round < 3; ++round) {
      std::string data(size, ' ');
      const unsigned density = 1u << (rng() % 9);  // one rare byte in 1 to 256
      for (char& ch : data)
        ch = rng() % density == 0 ? rare[rng() % rare.size()] : filler[rng() % filler.size()];
      const std::size_t from = size == 0 ? 0 : rng() % (size + 1);
      ASSERT_EQ(find_colon_or_pair_ci(data, from, 'c', 'l'), colon_or_pair_one_by_one(data, from))
          << "size " << size << " from " << from;
    }
  }
  // Each hit alone, at every offset.
  for (const std::string hit : {":", "cl", "Cl", "cL", "CL"})
    for (std::size_t at = 0; at <= 300; ++at) {
      std::string data = std::string(at, '7') + hit + std::string(rng() % 200, '7');
      ASSERT_EQ(find_colon_or_pair_ci(data, 0, 'c', 'l'), at) << hit << " at " << at;
      ASSERT_EQ(find_colon_or_pair_ci(data, at + 1, 'c', 'l'), data.size()) << hit << " at " << at;
    }
}

TEST(ByteScanLast, LastOfAByte) {
  const std::string data = "a\rb\r\nc";
  EXPECT_EQ(find_last(data, 0, data.size(), '\r'), 3u);
  EXPECT_EQ(find_last(data, 0, 3, '\r'), 1u);
  EXPECT_EQ(find_last(data, 2, 3, '\r'), 3u);  // none: `to`
  EXPECT_EQ(find_last(data, 4, 4, '\r'), 4u);
}

}  // namespace
}  // namespace kirsal
