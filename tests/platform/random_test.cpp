// Seeded random numbers: the generator matches the published PCG32 sequence (so every platform
// draws alike), and the integer and float ranges keep their bounds.
#include "platform/random/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace lh {
namespace {

TEST(RandomTest, MatchesTheReferencePcg32Sequence) {
    // The reference implementation's demo: seed 42, stream 54.
    Random r;
    // The six expected values are consecutive outputs, so nothing may draw from r between this
    // call and the loop; one extra draw would shift the whole comparison.
    r.seed(42, 54);
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t e : expected) EXPECT_EQ(r.nextU32(), e);
}

TEST(RandomTest, ASeedReplaysItsSequence) {
    Random a(1234);
    Random b(1234);
    Random c(1235);
    std::vector<int> first;
    int sameAsOtherSeed = 0;
    for (int i = 0; i < 200; ++i) {
        int va = a.range(0, 1000);
        // Each generator draws once per pass, which keeps a, b and c at the same position in their
        // sequences.
        EXPECT_EQ(va, b.range(0, 1000));
        sameAsOtherSeed += va == c.range(0, 1000);
        first.push_back(va);
    }
    // Unrelated sequences agree about once in 1000 draws, so 200 draws give around 0.2 matches; a
    // seed that had no effect would give 200.
    EXPECT_LT(sameAsOtherSeed, 10);
    // Seeding a used generator has to discard its current position, so that the 200 stored draws
    // come again from the first.
    a.seed(1234);
    for (int v : first) EXPECT_EQ(a.range(0, 1000), v);
}

TEST(RandomTest, IntegerRangeIsHalfOpen) {
    Random r(7);
    EXPECT_EQ(r.range(5, 5), 5);
    // Reversed bounds are not swapped for integers: the first bound comes back, as it does for an
    // empty range.
    EXPECT_EQ(r.range(5, 3), 5);
    EXPECT_EQ(r.range(INT_MAX, INT_MIN), INT_MAX);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.range(-3, -2), -3);

    struct Bounds {
        int lo, hi;
    };
    for (Bounds b :
         {Bounds{0, 4}, Bounds{-2, 3}, Bounds{INT_MAX - 3, INT_MAX}, Bounds{INT_MIN, INT_MIN + 3}}) {
        // One slot for each possible value: {-2, 3} gives 5 slots, with -2 counted in slot 0.
        // Widening to 64 bits keeps the difference of distant bounds from overflowing.
        std::vector<int> seen(static_cast<size_t>(static_cast<int64_t>(b.hi) - b.lo), 0);
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(b.lo, b.hi);
            // These stop the test before v is used as an index, since a value outside the bounds
            // would write outside seen.
            ASSERT_GE(v, b.lo);
            ASSERT_LT(v, b.hi);
            ++seen[static_cast<size_t>(static_cast<int64_t>(v) - b.lo)];
        }
        for (int count : seen)
            EXPECT_GT(count, 0) << "a value of [" << b.lo << ", " << b.hi << ") never came";
    }
    // The widest range does not overflow and reaches both signs.
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        int v = r.range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, IntegerRangeIsEvenlySpread) {
    Random r(99);
    std::array<int, 10> counts{};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) ++counts[static_cast<size_t>(r.range(0, 10))];
    // Each bucket expects 10000 with a tolerance of 1000, about ten standard deviations.
    for (int c : counts) EXPECT_NEAR(c, draws / 10, draws / 100);
    // A span that does not divide 2^32 still spreads evenly over its halves.
    int low = 0;
    // The span is 1500000001. A plain modulo of a 32-bit draw would reach its low values three
    // times and the rest twice, putting about 52400 draws in the lower half instead of 50000, well
    // past the tolerance of 1000.
    const int span = 3'000'000'000u / 2 + 1;
    for (int i = 0; i < draws; ++i) low += r.range(0, span) < span / 2;
    EXPECT_NEAR(low, draws / 2, draws / 100);
}

TEST(RandomTest, FloatRangeIsClosedAndOrderInsensitive) {
    Random r(3);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    // NaN bounds give the first bound.
    EXPECT_TRUE(std::isnan(r.range(std::nanf(""), 1.0f)));
    EXPECT_EQ(r.range(1.0f, std::nanf("")), 1.0f);
    double sum = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        float v = r.range(-1.5f, 4.0f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 4.0f);
        sum += v;
        float w = r.range(10.0f, 0.1f);  // reversed bounds
        ASSERT_GE(w, 0.1f);
        ASSERT_LE(w, 10.0f);
        // The distance between these bounds is twice the largest float, so computing high minus
        // low in float would give infinity.
        float big = r.range(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        ASSERT_TRUE(std::isfinite(big));
        float u = r.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // The mean of -1.5 and 4.0 is 1.25; over 20000 draws its standard deviation is about 0.011, so
    // 0.05 leaves room for more than four of them.
    EXPECT_NEAR(sum / draws, 1.25, 0.05);
}

}  // namespace
}  // namespace lh
