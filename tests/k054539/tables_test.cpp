// The volume, pan and DPCM tables and the sample-address mask.
#include <gtest/gtest.h>

#include "chip_fixture.h"

namespace {

// One sampled row: a table index and the value the volume table must hold there.
struct volume_row {
    int index;
    double entry;
};

// Exact doubles: the nearest double to 0.25 × 10^(-9i/320).
const volume_row volume_rows[] = {
    {0, 0.25},
    {1, 0.23432304842984286},
    {2, 0.21962916410181793},
    {16, 0.08870334730839387},
    {32, 0.03147313529485418},
    {64, 0.003962232981152784},
    {127, 6.69984890608629e-05},
};

// Entry i is the square root of (14 - i) / 14, so entry 7 is the root of one half.
const double pan_entries[15] = {
    1.0,
    0.9636241116594315,
    0.9258200997725514,
    0.8864052604279183,
    0.8451542547285166,
    0.8017837257372732,
    0.7559289460184545,
    0.7071067811865476,
    0.6546536707079772,
    0.5976143046671968,
    0.5345224838248488,
    0.4629100498862757,
    0.37796447300922725,
    0.2672612419124244,
    0.0,
};

// EXPECT_EQ on doubles allows no tolerance: a table computed with different rounding fails even if
// only the last bit differs.
TEST_F(ChipTest, VolumeTableTellingRowsAreExact)
{
    for (const volume_row& row : volume_rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(k054539_volume_table[row.index], row.entry);
    }
}

// The sampled rows leave gaps; this covers all 256 entries. Since each is below the one before,
// checking that the last is above zero proves the rest are too.
TEST_F(ChipTest, VolumeTableFallsStrictly)
{
    for (int i = 1; i < 256; i++)
        EXPECT_LT(k054539_volume_table[i], k054539_volume_table[i - 1]) << i;
    EXPECT_GT(k054539_volume_table[255], 0.0);
}

TEST_F(ChipTest, PanTableIsExact)
{
    for (int i = 0; i < 15; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(k054539_pan_table[i], pan_entries[i]);
        // Entries i and 14 - i form a constant-power pair: for i = 4 the squares are 10/14 and
        // 4/14, which add up to 1. The tolerance absorbs rounding in the squares and the sum.
        double power = k054539_pan_table[i] * k054539_pan_table[i] +
                       k054539_pan_table[14 - i] * k054539_pan_table[14 - i];
        EXPECT_NEAR(power, 1.0, 4e-16);
    }
}

TEST(K054539Tables, DpcmTable)
{
    // Entries 0 to 7 are n * n * 256, so 7 gives 12544. From 8 on they are -(16 - n) * (16 - n) *
    // 256, so 8 gives -16384 and 15 gives -256.
    const int16_t expected[16] = {0,      256,    1024,  2304,  4096,  6400,  9216,  12544,
                                  -16384, -12544, -9216, -6400, -4096, -2304, -1024, -256};
    for (int n = 0; n < 16; n++)
        EXPECT_EQ(k054539_dpcm_table[n], expected[n]) << n;
}

struct mask_case {
    uint32_t size;
    uint32_t mask;
};

TEST_F(ChipTest, RomMaskForImageSizes)
{
    // The mask is the smallest power of two not below the size, minus one: 0x200001 rounds up to
    // 0x400000 and gives 0x3fffff. Size 0 gives 0, and so does 0x80000001, whose next power of two
    // does not fit in 32 bits.
    const mask_case cases[] = {
        {0, 0},
        {1, 0},
        {2, 0x1},
        {3, 0x3},
        {0x200000, 0x1fffff},
        {0x200001, 0x3fffff},
        {0x300000, 0x3fffff},
        {0x400000, 0x3fffff},
        {0x80000000u, 0x7fffffff},
        {0x80000001u, 0},
    };
    // The mask depends on the size alone; the image is not read.
    sample_rom = nullptr;
    for (const mask_case& c : cases) {
        SCOPED_TRACE(c.size);
        // Sizes from 0x80000000 up turn negative here, yet the expected masks treat the same bits
        // as unsigned.
        sample_rom_size = static_cast<int32_t>(c.size);
        k054539_init();
        EXPECT_EQ(k054539_rom_mask, c.mask);
    }
}

TEST_F(ChipTest, InitClearsBothChips)
{
    for (int chip = 0; chip < 2; chip++) {
        // ASSERT stops at the first wrong register or RAM byte, and the null check keeps the RAM
        // loop from dereferencing a missing buffer.
        for (int reg = 0; reg < k054539_regs::register_count; reg++)
            ASSERT_EQ(k054539_read(chip, reg), 0) << chip << " " << reg;
        ASSERT_NE(k054539_chips[chip].ram, nullptr);
        for (int i = 0; i < k054539_regs::ram_size; i++)
            ASSERT_EQ(k054539_chips[chip].ram[i], 0);
        render(chip, 98);
        // Comparing whole vectors checks the sample count as well as the silence.
        EXPECT_EQ(left, std::vector<int16_t>(98, 0));
        EXPECT_EQ(right, std::vector<int16_t>(98, 0));
    }
    // Each chip needs its own RAM, or writes to one would show up in the other.
    EXPECT_NE(k054539_chips[0].ram, k054539_chips[1].ram);
}

}  // namespace
