// Positions and banks outside the sample image: every byte there reads as 0,
// and stepping, markers, masking and write-back go on as inside it. The
// images here are allocated to their exact size, so the sanitizer build
// catches any read past them.
#include <gtest/gtest.h>

#include "chip_fixture.h"

using namespace k054539_regs;

namespace {

std::vector<int16_t> left_of(std::initializer_list<int32_t> values, uint8_t pan = 0x11)
{
    std::vector<int16_t> out;
    for (int32_t v : values)
        out.push_back(contribution(v, 0, pan, true));
    return out;
}

TEST_F(ChipTest, UnterminatedSampleRunsOffTheEnd)
{
    use_image(0x10);
    put(0x0c, {0x99, 0x11, 0x22, 0x33});
    put(0x02, {0x00, 0x44, 0x55});
    program(0, 0, {.start = 0x0c, .pan = 0x11});
    render(0, 6);
    EXPECT_EQ(left, left_of({0x1100, 0x2200, 0x3300, 0, 0, 0}));
    EXPECT_EQ(k054539_read(0, active_mask), 0x01);
    EXPECT_EQ(k054539_chips[0].channels[0].pos, 0x12);
    EXPECT_EQ(read24(0, start_addr), 0x12u);
    // 0x12 masked with 0xf is 0x2, not the saved position: a fresh start there.
    render(0, 2);
    EXPECT_EQ(left, left_of({0x4400, 0x5500}));
}

TEST_F(ChipTest, ReversePlayPastAddressZero)
{
    use_image(0x10);
    put(0x00, {0x11, 0x22});
    put(0x0c, {0x66});
    program(0, 0, {.mode = format_pcm8 | mode_reverse, .start = 0x02, .pan = 0x11});
    render(0, 5);
    EXPECT_EQ(left, left_of({0x2200, 0x1100, 0, 0, 0}));
    EXPECT_EQ(k054539_chips[0].channels[0].pos, -3);
    EXPECT_EQ(read24(0, start_addr), 0xfffffdu);
    // 0xfffffd masked is 0xd: a fresh start there, still in reverse.
    render(0, 1);
    EXPECT_EQ(left, left_of({0x6600}));
}

TEST_F(ChipTest, SixteenBitUnitsAtTheEdges)
{
    use_image(0x10);
    put(0x00, {0x12});
    put(0x0f, {0x7f});
    // The low byte is the last byte of the image; the high byte reads as 0.
    program(0, 0, {.mode = format_pcm16, .start = 0x0d, .pan = 0x11});
    // Below address 0 the low byte reads as 0 and byte 0 is the high byte.
    program(1, 0, {.mode = format_pcm16 | mode_reverse, .start = 0x01, .pan = 0x11});
    render(0, 3);
    EXPECT_EQ(left, left_of({0x007f, 0, 0}));
    render(1, 2);
    EXPECT_EQ(left, left_of({0x1200, 0}));
    EXPECT_EQ(k054539_chips[1].channels[0].pos, -3);
}

TEST_F(ChipTest, MarkerAtTheLastByte)
{
    use_image(0x10);
    put(0x0d, {0x10, 0x20, 0x80});
    program(0, 0, {.start = 0x0c, .pan = 0x11});
    render(0, 98);
    std::vector<int32_t> values(98, 0);
    values[0] = 0x1000;
    values[1] = 0x2000;
    std::vector<int16_t> expected;
    for (int32_t v : values)
        expected.push_back(contribution(v, 0, 0x11, true));
    EXPECT_EQ(left, expected);
    EXPECT_EQ(k054539_read(0, active_mask), 0);
    EXPECT_EQ(read24(0, start_addr), 0x0fu);
}

TEST_F(ChipTest, DpcmPastTheEndHoldsItsLevel)
{
    use_image(0x10);
    put(0x0f, {0x30});
    program(0, 0, {.mode = format_dpcm, .start = 0x0f, .pan = 0x11});
    render(0, 4);
    EXPECT_EQ(left, left_of({2304, 2304, 2304, 2304}));
    EXPECT_EQ(k054539_chips[0].channels[0].pos, 0x11);
    EXPECT_EQ(k054539_chips[0].channels[0].frac, 0u);
}

// The catalogue's 3 MB images have the mask 0x3fffff: a quarter of the
// masked addresses lie past their end.
TEST_F(ChipTest, ThreeMegabyteImageAddressesPastTheEnd)
{
    use_image(0x300000);
    ASSERT_EQ(k054539_rom_mask, 0x3fffffu);
    put(0x2fff00, {0x10, 0x80});
    put(0x2fffff, {0x55});
    // A start address past the end plays silence and keeps going.
    program(0, 0, {.start = 0x3ffff0, .pan = 0x11});
    // A loop address past the end is no marker: silence from there on.
    program(0, 1, {.loop = true, .start = 0x2ffeff, .loop_addr = 0x3abcde, .pan = 0x11});
    // A 16-bit unit whose low byte is the last byte, then the gap above the image.
    program(0, 2, {.mode = format_pcm16, .start = 0x2ffff1, .pan = 0x11});
    // DPCM in reverse from the top of the masked range.
    program(0, 3, {.mode = format_dpcm | mode_reverse, .start = 0x3fffff, .pan = 0x11});
    render(0, 98);
    std::vector<int16_t> expected(98, 0);
    expected[0] = contribution(0x1000, 0, 0x11, true);
    expected[6] = contribution(0x55, 0, 0x11, true);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(k054539_read(0, active_mask), 0x0f);
    EXPECT_EQ(read24(0, start_addr), 0x3ffff0u + 98);
    EXPECT_EQ(read24(0, channel_stride + start_addr), 0x3abcdeu + 96);
    EXPECT_EQ(read24(0, 2 * channel_stride + start_addr), 0x2ffff1u + 2 * 98);
    EXPECT_EQ(read24(0, 3 * channel_stride + start_addr), 0x3fffffu - 49);
}

// With a 16 MB image the mask keeps all 24 bits, and a position can pass
// 0xffffff: the registers receive its low 24 bits, which no longer match the
// record, so the next call starts afresh there.
TEST_F(ChipTest, PositionPastTwentyFourBits)
{
    use_image(0x1000000);
    put(0x53, {0x21});
    program(0, 0, {.start = 0xfffff0, .pan = 0x11});
    render(0, 98);
    EXPECT_EQ(k054539_chips[0].channels[0].pos, 0x1000052);
    EXPECT_EQ(read24(0, start_addr), 0x52u);
    render(0, 1);
    EXPECT_EQ(left, left_of({0x2100}));
}

TEST_F(ChipTest, EmptyImage)
{
    use_image(0);
    ASSERT_EQ(sample_rom, nullptr);
    ASSERT_EQ(k054539_rom_mask, 0u);
    program(0, 0, {.start = 0x123456});
    program(0, 1, {.mode = format_pcm16 | mode_reverse, .loop = true, .start = 0x10, .loop_addr = 0x20});
    program(0, 2, {.mode = format_dpcm, .start = 0x77});
    render(0, 98);
    EXPECT_EQ(left, std::vector<int16_t>(98, 0));
    EXPECT_EQ(right, std::vector<int16_t>(98, 0));
    EXPECT_EQ(read24(0, start_addr), 98u);
    EXPECT_EQ(read24(0, channel_stride + start_addr), static_cast<uint32_t>(-196) & 0xffffff);
    EXPECT_EQ(read24(0, 2 * channel_stride + start_addr), 49u);
    k054539_write(0, window_select, 0);
    k054539_write(0, control, control_window_read);
    EXPECT_EQ(k054539_read(0, window_data), 0);
    EXPECT_EQ(k054539_chips[0].window_pos, 1);
}

TEST_F(ChipTest, RomBanksPastTheImage)
{
    use_image(0x30000);  // bank 1 is half inside
    for (uint32_t i = 0; i < 0x30000; i++)
        rom[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    k054539_write(0, control, control_window_read);
    k054539_write(0, window_select, 1);
    for (uint32_t i = 0; i < 0x20000; i++) {
        uint8_t expected = i < 0x10000 ? rom[0x20000 + i] : 0;
        ASSERT_EQ(k054539_read(0, window_data), expected) << i;
    }
    EXPECT_EQ(k054539_chips[0].window_pos, 0);
    EXPECT_EQ(k054539_read(0, window_data), rom[0x20000]);
    const uint8_t far_banks[] = {0x02, 0x7f, 0x81, 0xff};
    for (uint8_t bank : far_banks) {
        SCOPED_TRACE(bank);
        k054539_write(0, window_select, bank);
        EXPECT_EQ(k054539_read(0, window_select), bank);
        EXPECT_EQ(k054539_chips[0].window_size, rom_bank_size);
        k054539_write(0, window_data, 0x12);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(k054539_read(0, window_data), 0);
        EXPECT_EQ(k054539_chips[0].window_pos, 4);
    }
}

}  // namespace
