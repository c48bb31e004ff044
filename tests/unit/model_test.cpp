// A model's lookups: whole names and prefixes, ignoring case.

#include "analysis/model.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "byte_scan_paths.h"
#include "model_test_support.h"
#include "plain_rules.h"
#include "platform/line_cutter.h"

namespace kirsal::test {
namespace {

using namespace std::string_literals;

// The main model's animation prefixes: any submodel whose folded name begins
// with the prefix, whatever its place among the others.
TEST(ModelLookup, PrefixFoundAsByLookingAtEveryName) {
  std::mt19937 rng(5);
  const std::vector<std::string> parts = {"k", "K", "o", "l", "ł", "Ł", "_", "1"};
  auto word = [&](std::size_t max) {
    std::string w;
    for (std::size_t n = rng() % (max + 1); n > 0; --n) w += parts[rng() % parts.size()];
    return w;
  };
  for (int round = 0; round < 300; ++round) {
    Model m;
    for (std::size_t n = rng() % 12; n > 0; --n) m.dodaj(word(5));
    m.index();
    for (int q = 0; q < 20; ++q) {
      const std::string prefix = fold_case(word(4));
      bool expected = false;
      for (std::size_t i = 0; i < m.liczba(); ++i)
        expected = expected || m.zlozona(i).starts_with(prefix);
      ASSERT_EQ(m.ma_poczatek(prefix), expected) << round << " '" << prefix << "'";
    }
  }
}

// Whole names and prefixes, asked as a vehicle file writes them: short
// and long, ASCII and Polish, the first of the names that fold alike.
TEST(ModelLookup, NamesFoundIgnoringCase) {
  const std::string longer(70, 'W');
  Model m;
  for (const char* name : {"Kolo_Lewe", "ŁAD", "kolo_LEWE", "drzwi"}) m.dodaj(name);
  m.dodaj(longer + "_A");
  m.dodaj("Ab");
  m.index();
  const std::pair<std::string, std::size_t> whole[] = {
      {"KOLO_lewe", 0},
      {"ład", 1},
      {"Ład", 1},
      {"DRZWI", 3},
      {longer + "_a", 4},
      {"kolo", Model::npos},
      {"drzwi_", Model::npos},
      {longer, Model::npos},
      {"", Model::npos},
      {"aB", 5},
      {"a", Model::npos},
  };
  for (const auto& [name, sub] : whole) EXPECT_EQ(m.znajdz(name), sub) << name;
  const std::pair<std::string, bool> prefixes[] = {
      {"KOLO_", true},   {"łA", true},         {"Dr", true},           {"", true},
      {"kolo_p", false}, {longer + "_", true}, {longer + "_B", false}, {"ŁADY", false},
  };
  for (const auto& [prefix, found] : prefixes) EXPECT_EQ(m.ma_poczatek(prefix), found) << prefix;

  Model kelvin;  // the Kelvin sign folds to one byte: the names after it move
  kelvin.dodaj("\u212Aolo");
  kelvin.dodaj("Drzwi");
  kelvin.index();
  EXPECT_EQ(kelvin.znajdz("KOLO"), 0u);
  EXPECT_EQ(kelvin.znajdz("drzwi"), 1u);
  EXPECT_TRUE(kelvin.ma_poczatek("dR"));
  EXPECT_FALSE(kelvin.ma_poczatek("olo"));
}

// A model's lookups are built by the first vehicle that asks: vehicles
// asking one new model at once all get their answers.
TEST(ModelLookup, FirstQuestionsFromManyThreadsAtOnce) {
  Model m;
  for (int i = 0; i < 2000; ++i) m.dodaj("Sub" + std::to_string(i));
  m.index();
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; i += 7) {
        if (t % 2 == 0 && m.znajdz("SUB" + std::to_string(i)) != static_cast<std::size_t>(i))
          ++wrong[t];
        if (t % 2 == 1 && !m.ma_poczatek("sub" + std::to_string(i))) ++wrong[t];
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace kirsal::test
