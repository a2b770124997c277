/*
 * Fixes the number sequence of SeededRandom and the keys getBaseKey derives for given seeds. The
 * first tests compare raw draws, the later ones check the form of the keys and then their exact
 * text. The exact keys hold only for one word table, so that test depends on the build settings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "corvane_build_settings.h"
#include "framework/io/codec_util.h"

namespace CorvaneFramework {
namespace {

// Values the generator has always produced; keys derived elsewhere depend on them.
TEST(SeededRandom, DrawsTheKnownSequences) {
  struct Case {
    std::int32_t seed;
    std::vector<std::int32_t> draws;
  };
  const Case cases[] = {
      {0, {1559595546, 1755192844, 1649316166}},
      {1, {534011718}},
      {42, {1434747710}},
  };
  // Each case starts a fresh generator. Seed 0 checks three draws in a row, so it also covers how
  // the state advances.
  for (const Case& c : cases) {
    SeededRandom random(c.seed);
    for (std::size_t i = 0; i < c.draws.size(); ++i)
      EXPECT_EQ(random.Next(), c.draws[i]) << c.seed << " #" << i;
  }
}

// The lowest int32 has no positive counterpart, as negating it overflows; it is expected to behave
// like the highest one.
TEST(SeededRandom, NegativeSeedsMirrorPositiveOnesAndTheMostNegativeIsValid) {
  SeededRandom positive(12345);
  SeededRandom negative(-12345);
  SeededRandom lowest(std::numeric_limits<std::int32_t>::min());
  SeededRandom highest(std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(positive.Next(), negative.Next());
    // Kept in a variable because every Next() advances the generator, and a second call would put
    // the two out of step.
    const std::int32_t a = lowest.Next();
    EXPECT_EQ(a, highest.Next());
    EXPECT_GE(a, 0);
    EXPECT_LT(a, std::numeric_limits<std::int32_t>::max());
  }
}

TEST(GetBaseKey, SixteenCharactersOfTheTableAndStablePerSeed) {
  const auto& words = CodecUtil::WORDS();
  for (const int seed : {0, 1, 42, -7, corvane::build::kLuaAesBaseNum, std::numeric_limits<int>::min()}) {
    const std::string key = CodecUtil::getBaseKey(seed);
    ASSERT_EQ(key.size(), 16u) << seed;
    for (const char c : key) {
      EXPECT_NE(std::string(corvane::build::kKeyWords).find(c), std::string::npos) << seed;
    }
    // A repeated call gives the same key, so no state may carry over between calls.
    EXPECT_EQ(key, CodecUtil::getBaseKey(seed));
  }
  EXPECT_NE(CodecUtil::getBaseKey(1), CodecUtil::getBaseKey(2));
  // Stops before the loop if the size is wrong, since the loop uses it to index kKeyWords.
  ASSERT_EQ(words.size(), 70u);
  for (std::size_t i = 0; i < words.size(); ++i)
    EXPECT_EQ(words[i], std::string(1, corvane::build::kKeyWords[i]));
}

// Keys worked out by hand from the generator and the table, outside this code: scripts packed elsewhere
// with the shipped seed and table must keep decrypting, so the derivation may never drift.
TEST(GetBaseKey, DerivesThePinnedKeysOfTheShippedTable) {
  constexpr std::string_view kShippedWords =
      "U8JZpDE0iGXlD6gNCFbaEPFjbD0kH8Oool8DklZDOCj2ISaJiHkTj0rLGlkoMXGjtEkDnN";
  // Compares the characters through string_view. Another table yields other keys, so the test is
  // skipped instead of failing.
  if (std::string_view(corvane::build::kKeyWords) != kShippedWords)
    GTEST_SKIP() << "built with another key table";
  struct Case {
    int seed;
    const char* key;
  };
  const Case cases[] = {
      {20170629, "nEZEHoLlEHk88lDT"},  // the shipped LuaAesBaseNum
      {1234, "lDDEtD6lEl0lDCDD"},
      {0, "EDFl20kXTHDNjCal"},
      {-7, "T0Pl8SLTlHJol6Dj"},
  };
  for (const Case& c : cases) EXPECT_EQ(CodecUtil::getBaseKey(c.seed), c.key) << c.seed;
  // The seed can be configured apart from the table, so the build's own value is checked only when
  // it is the shipped one.
  if (corvane::build::kLuaAesBaseNum == 20170629) {
    EXPECT_EQ(CodecUtil::getBaseKey(corvane::build::kLuaAesBaseNum), "nEZEHoLlEHk88lDT");
  }
}

}  // namespace
}  // namespace CorvaneFramework
