// Key on and key off, direct writes of the active mask, and the byte window.
#include <gtest/gtest.h>

#include "chip_fixture.h"

using namespace k054539_regs;

namespace {

// One row: control_value is written first, then mask_before straight into the active mask, then
// value into reg; mask_after is what the active mask must read.
struct key_case {
    const char* name;
    uint8_t control_value;
    int reg;
    uint8_t value;
    uint8_t mask_before;
    uint8_t mask_after;
};

TEST_F(ChipTest, KeyOnKeyOffAndDirectWrites)
{
    const key_case cases[] = {
        {"key on sets its bits", 0, key_on, 0x05, 0x10, 0x15},
        {"key off clears its bits", 0, key_off, 0x11, 0x15, 0x04},
        {"key on of active channels", 0, key_on, 0x10, 0x10, 0x10},
        {"key on of nothing", 0, key_on, 0x00, 0x3c, 0x3c},
        {"key off of nothing", 0, key_off, 0x00, 0x3c, 0x3c},
        {"key on with hold", control_hold, key_on, 0xff, 0x10, 0x10},
        {"key off with hold", control_hold | control_on, key_off, 0xff, 0x10, 0x10},
        {"direct write", 0, active_mask, 0xa5, 0x5a, 0xa5},
        {"direct write with hold", control_hold, active_mask, 0x81, 0x7e, 0x81},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        k054539_write(0, control, c.control_value);
        // A direct write sets the mask even with hold on, so each row starts from its own
        // mask_before whatever the row before it left.
        k054539_write(0, active_mask, c.mask_before);
        k054539_write(0, c.reg, c.value);
        EXPECT_EQ(k054539_read(0, active_mask), c.mask_after);
        // Key registers read back their own byte, not the mask.
        EXPECT_EQ(k054539_read(0, c.reg), c.value);
        EXPECT_EQ(k054539_read(1, active_mask), 0);
    }
}

TEST_F(ChipTest, KeyOnChangesNoOtherRegisterAndNoRecord)
{
    program(0, 2, voice{.start = 0x123});
    // Telltale values for pos, frac, sample and prev_sample, so that a key on which reset the
    // record would be noticed.
    k054539_chips[0].channels[2] = {7, 8, 9, 10};
    uint8_t before[register_count];
    for (int r = 0; r < register_count; r++)
        before[r] = k054539_read(0, r);
    // program() has already keyed channel 2 on, so off and then on brings the active mask back to
    // its earlier byte and the comparison below can include it.
    k054539_write(0, key_off, 0x04);
    k054539_write(0, key_on, 0x04);
    for (int r = 0; r < register_count; r++) {
        // The key registers take the bytes just written and window_data is a port, so these three
        // are left out.
        if (r != key_on && r != key_off && r != window_data) {
            EXPECT_EQ(k054539_read(0, r), before[r]) << r;
        }
    }
    EXPECT_EQ(k054539_chips[0].channels[2].pos, 7);
    EXPECT_EQ(k054539_chips[0].channels[2].prev_sample, 10);
}

// Key off clears the named channels' bits and no other: naming a channel
// that is not playing leaves it silent. Channel ch plays the 16-bit value
// 16 << ch hard left at volume 0, so it adds 16 << ch times 0.25, exactly
// 4 << ch, and the first output sample is 4 times the channels still on.
TEST_F(ChipTest, KeyOffOfIdleChannelsLeavesThemSilent)
{
    struct key_off_case {
        uint8_t active;
        uint8_t key_off_value;
        uint8_t remaining;
    };
    const key_off_case cases[] = {
        {0x15, 0x0a, 0x15},  // only idle channels named
        {0x15, 0x0f, 0x10},  // active and idle ones named
        {0x81, 0xff, 0x00},  // every channel named
        {0x00, 0x5a, 0x00},  // none playing
    };
    for (const key_off_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "active 0x" << int{c.active} << ", key off 0x"
                                        << int{c.key_off_value});
        use_image(0x1000);
        for (int ch = 0; ch < 8; ch++) {
            uint32_t addr = 0x100u * ch;
            uint16_t value = static_cast<uint16_t>(16u << ch);
            // At this pitch a forward channel steps before its first output, so the first value
            // heard is the second unit, at addr + 2.
            put(addr + 2, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
            program(0, ch, {.mode = format_pcm16, .start = addr, .pan = 0x11});
        }
        // program() has keyed all eight channels on; the direct write leaves on just those the row
        // wants.
        k054539_write(0, active_mask, c.active);
        k054539_write(0, key_off, c.key_off_value);
        EXPECT_EQ(k054539_read(0, active_mask), c.remaining);
        render(0, 1);
        // For remaining 0x15, channels 0, 2 and 4 add 4 + 16 + 64 = 84, which is 4 × 21. A wrongly
        // revived channel would change the sum.
        EXPECT_EQ(left[0], 4 * c.remaining);
        EXPECT_EQ(right[0], 0);
        EXPECT_EQ(k054539_read(0, active_mask), c.remaining);
    }
}

TEST_F(ChipTest, RamWindowWriteThenRead)
{
    k054539_write(0, window_select, select_ram);
    k054539_write(0, window_data, 0x12);
    k054539_write(0, window_data, 0x34);
    // Selecting again rewinds to byte 0; without it the reads would begin at byte 2, after the two
    // writes. The writes need no control_window_read, the reads do.
    k054539_write(0, window_select, select_ram);
    k054539_write(0, control, control_window_read);
    EXPECT_EQ(k054539_read(0, window_data), 0x12);
    EXPECT_EQ(k054539_read(0, window_data), 0x34);
    EXPECT_EQ(k054539_read(0, window_select), select_ram);
}

TEST_F(ChipTest, ReadsAndWritesShareThePosition)
{
    k054539_write(0, window_select, select_ram);
    k054539_write(0, window_data, 0xa1);
    k054539_write(0, window_data, 0xa2);
    k054539_write(0, window_select, select_ram);
    k054539_write(0, control, control_window_read);
    // This read moves the common position to 1. With a write position of its own, the next write
    // would land on byte 0 and replace 0xa1.
    EXPECT_EQ(k054539_read(0, window_data), 0xa1);
    k054539_write(0, window_data, 0xb2);  // byte 1, after the read of byte 0
    k054539_write(0, window_select, select_ram);
    EXPECT_EQ(k054539_read(0, window_data), 0xa1);
    EXPECT_EQ(k054539_read(0, window_data), 0xb2);
}

TEST_F(ChipTest, RamWindowWrapsAtItsSize)
{
    k054539_write(0, window_select, select_ram);
    for (int i = 0; i < ram_size; i++)
        k054539_write(0, window_data, static_cast<uint8_t>(i * 7 + 1));
    for (int i = 0; i < ram_size; i++)
        ASSERT_EQ(k054539_chips[0].ram[i], static_cast<uint8_t>(i * 7 + 1)) << i;
    EXPECT_EQ(k054539_chips[0].window_pos, 0);
    k054539_write(0, window_data, 0xee);
    EXPECT_EQ(k054539_chips[0].ram[0], 0xee);
    // Byte 1 still holds 1 × 7 + 1 = 8, so the write after the wrap touched byte 0 and not its
    // neighbour.
    EXPECT_EQ(k054539_chips[0].ram[1], 8);
}

TEST_F(ChipTest, RomBankWindowReadsTheBankAndWraps)
{
    use_image(0x40000);
    // The i >> 16 term makes equal offsets of the two 0x20000-byte banks differ in bit 1, so
    // reading bank 0 in place of bank 1 cannot pass.
    for (uint32_t i = 0; i < 0x40000; i++)
        rom[i] = static_cast<uint8_t>(i ^ (i >> 8) ^ (i >> 16));
    k054539_write(0, window_select, 1);
    k054539_write(0, control, control_window_read);
    for (uint32_t i = 0; i < 0x20000; i++)
        ASSERT_EQ(k054539_read(0, window_data), rom[0x20000 + i]) << i;
    // 0x20000 reads have brought the position back to 0, and the window stays in bank 1 rather
    // than running on past it.
    EXPECT_EQ(k054539_read(0, window_data), rom[0x20000]);
    EXPECT_EQ(k054539_read(0, window_data), rom[0x20001]);
}

TEST_F(ChipTest, WindowReadsOffReturnZeroAndStay)
{
    put(0, {0x41, 0x42});
    k054539_write(0, window_select, 0);
    k054539_write(0, window_data, 0x99);  // a ROM bank: stores nothing, moves on
    EXPECT_EQ(rom[0], 0x41);
    // With reads off the port gives 0 and the position stays at 1, so the first read once they are
    // on returns byte 1, 0x42.
    EXPECT_EQ(k054539_read(0, window_data), 0);
    EXPECT_EQ(k054539_chips[0].window_pos, 1);
    k054539_write(0, control, control_window_read);
    EXPECT_EQ(k054539_read(0, window_data), 0x42);
}

TEST_F(ChipTest, WindowsStartAtByteZeroAfterEverySelect)
{
    put(0, {0x61, 0x62, 0x63});
    k054539_write(0, control, control_window_read);
    k054539_write(0, window_select, 0);
    EXPECT_EQ(k054539_read(0, window_data), 0x61);
    EXPECT_EQ(k054539_read(0, window_data), 0x62);
    // The position stands at 2 after the ROM reads; the select must clear it, or 0x71 would go to
    // RAM byte 2.
    k054539_write(0, window_select, select_ram);
    k054539_write(0, window_data, 0x71);
    k054539_write(0, window_data, 0x72);
    k054539_write(0, window_select, select_ram);
    EXPECT_EQ(k054539_read(0, window_data), 0x71);
    k054539_write(0, window_select, 0);
    EXPECT_EQ(k054539_read(0, window_data), 0x61);
}

TEST_F(ChipTest, DataPortReadIsNotTheStoredByte)
{
    k054539_write(0, window_select, select_ram);
    k054539_write(0, window_data, 0x5a);  // RAM byte 0
    EXPECT_EQ(k054539_read(0, window_data), 0);
    k054539_write(0, window_select, select_ram);
    k054539_write(0, control, control_window_read);
    EXPECT_EQ(k054539_read(0, window_data), 0x5a);
    // This is RAM byte 1, still 0: the port does not echo the byte last written to it.
    EXPECT_EQ(k054539_read(0, window_data), 0x00);
}

TEST_F(ChipTest, BeforeTheFirstSelectTheWindowHoldsNothing)
{
    k054539_write(0, control, control_window_read);
    k054539_write(0, window_data, 0x11);
    k054539_write(0, window_data, 0x22);
    // The writes move the position although no window takes the bytes, while a read, even with
    // control_window_read set, gives 0 and leaves it alone.
    EXPECT_EQ(k054539_chips[0].window_pos, 2);
    EXPECT_EQ(k054539_read(0, window_data), 0);
    EXPECT_EQ(k054539_chips[0].window_pos, 2);
    EXPECT_EQ(k054539_chips[0].ram[0], 0);
    k054539_write(0, window_select, select_ram);
    EXPECT_EQ(k054539_chips[0].window_pos, 0);
    EXPECT_EQ(k054539_read(0, window_data), 0);
}

TEST_F(ChipTest, TheTwoChipsAreIndependent)
{
    k054539_write(0, window_select, select_ram);
    k054539_write(1, window_select, select_ram);
    k054539_write(0, window_data, 0xab);
    k054539_write(0, window_data, 0xcd);
    k054539_write(1, window_data, 0x01);
    k054539_write(0, 0x123, 0x77);
    k054539_write(1, key_on, 0x80);
    EXPECT_EQ(k054539_chips[0].window_pos, 2);
    EXPECT_EQ(k054539_chips[1].window_pos, 1);
    EXPECT_EQ(k054539_read(1, 0x123), 0);
    EXPECT_EQ(k054539_read(0, active_mask), 0);
    EXPECT_EQ(k054539_read(1, active_mask), 0x80);
    k054539_write(0, window_select, select_ram);
    k054539_write(1, window_select, select_ram);
    k054539_write(0, control, control_window_read);
    k054539_write(1, control, control_window_read);
    EXPECT_EQ(k054539_read(0, window_data), 0xab);
    EXPECT_EQ(k054539_read(1, window_data), 0x01);
    // Chip 1 got a single byte, so its byte 1 is 0 where chip 0 holds 0xcd.
    EXPECT_EQ(k054539_read(1, window_data), 0x00);
}

}  // namespace
