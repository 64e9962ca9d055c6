// The mix of one tick: (chip 0 + chip 1) × 2 per side in 16-bit wrap-around.
#include <gtest/gtest.h>

#include <vector>

#include "board/board.h"

namespace {

// Worked case: 20000 + 20000 is 40000, doubled 80000, and less 65536 that leaves 14464, where a
// saturating mix would give 32767.
struct mix_case {
    int16_t chip0, chip1, mixed;
};

const mix_case mix_cases[] = {
    {16384, 0, -32768}, {20000, 20000, 14464}, {-16385, 0, 32766}, {-32768, -32768, 0},
    {0, 0, 0},          {-1, 0, -2},           {8191, -8192, -2},  {32767, 32767, -4},
};

TEST(mix, sums_are_doubled_and_wrap_at_16_bits)
{
    board_start_play(0);
    constexpr int n = sizeof mix_cases / sizeof mix_cases[0];
    // Case c on the left of frame c and on the right of frame 97 - c; the
    // other side of each frame is silent.
    for (int j = 0; j < tick_frames; j++)
        for (int b = 0; b < 4; b++)
            chip_out_buffers[b][j] = 0;
    for (int c = 0; c < n; c++) {
        // Buffers 0 and 1 are chip 0's left and right, 2 and 3 chip 1's.
        chip_out_buffers[0][c] = mix_cases[c].chip0;
        chip_out_buffers[2][c] = mix_cases[c].chip1;
        chip_out_buffers[1][97 - c] = mix_cases[c].chip0;
        chip_out_buffers[3][97 - c] = mix_cases[c].chip1;
    }
    // No expected result equals 0x5555, so a sample the mix leaves unwritten fails.
    std::vector<int16_t> out(2 * tick_frames, 0x5555);
    board_mix_tick(out.data());
    for (int c = 0; c < n; c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(out[2 * c], mix_cases[c].mixed);
        EXPECT_EQ(out[2 * (97 - c) + 1], mix_cases[c].mixed);
    }
    // The 8 cases take frames 0 to 7 and 90 to 97, which leaves 8 to 89 silent.
    for (int j = n; j < 97 - n + 1; j++) {
        EXPECT_EQ(out[2 * j], 0) << j;
        EXPECT_EQ(out[2 * j + 1], 0) << j;
    }
}

TEST(mix, a_silent_chip_leaves_twice_the_other)
{
    for (int j = 0; j < tick_frames; j++) {
        chip_out_buffers[0][j] = static_cast<int16_t>(j * 331 - 16000);
        // From j = 49 the product no longer fits: -33173 is stored as 32363. Doubled and wrapped
        // that is -810, the same as wrapping -66346 once, so the expected value below can skip the
        // first wrap.
        chip_out_buffers[1][j] = static_cast<int16_t>(-j * 677);
        chip_out_buffers[2][j] = 0;
        chip_out_buffers[3][j] = 0;
    }
    int16_t out[2 * tick_frames];
    board_mix_tick(out);
    for (int j = 0; j < tick_frames; j++) {
        EXPECT_EQ(out[2 * j], static_cast<int16_t>(static_cast<uint16_t>(2 * (j * 331 - 16000)))) << j;
        EXPECT_EQ(out[2 * j + 1], static_cast<int16_t>(static_cast<uint16_t>(-2 * j * 677))) << j;
    }
}

}  // namespace
