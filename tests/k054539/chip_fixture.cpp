/*
 * Puts the two chips on a sample image of known content and plays them for the tests. use_image()
 * renews the image and both chips' state; a test then places bytes with put(), sets up a channel
 * with program() and reads left and right after render(). gain() and contribution() work out the
 * expected output from the chip's own tables. The renderer reaches the image through sample_rom,
 * which TearDown() clears before rom is freed.
 */
#include "chip_fixture.h"

#include <cmath>
#include <cstring>

using namespace k054539_regs;

void ChipTest::use_image(size_t size)
{
    // A fresh vector, not assign(): assign keeps a larger buffer from an
    // earlier image, and the sanitizer could not see a read past this one.
    rom = std::vector<uint8_t>(size, 0);
    sample_rom = size > 0 ? rom.data() : nullptr;
    sample_rom_size = static_cast<int32_t>(size);
    for (k054539_chip& chip : k054539_chips) {
        // The memset would also wipe the chip's pointer to its RAM, so it is carried across.
        uint8_t* ram = chip.ram;
        memset(&chip, 0, sizeof chip);
        chip.ram = ram;
    }
    k054539_init();
}

void ChipTest::TearDown()
{
    sample_rom = nullptr;
    sample_rom_size = 0;
}

void ChipTest::put(uint32_t addr, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        rom.at(addr++) = b;
}

void ChipTest::write24(int chip, int reg, uint32_t value)
{
    k054539_write(chip, reg, static_cast<uint8_t>(value));
    k054539_write(chip, reg + 1, static_cast<uint8_t>(value >> 8));
    k054539_write(chip, reg + 2, static_cast<uint8_t>(value >> 16));
}

uint32_t ChipTest::read24(int chip, int reg)
{
    return k054539_read(chip, reg) | k054539_read(chip, reg + 1) << 8 | k054539_read(chip, reg + 2) << 16;
}

void ChipTest::program(int chip, int ch, const voice& v)
{
    int base = ch * channel_stride;
    write24(chip, base + pitch, v.pitch);
    k054539_write(chip, base + volume, v.volume);
    k054539_write(chip, base + pan, v.pan);
    write24(chip, base + loop_addr, v.loop_addr);
    write24(chip, base + start_addr, v.start);
    k054539_write(chip, channel_mode + 2 * ch, v.mode);
    k054539_write(chip, channel_loop + 2 * ch, v.loop ? loop_on : 0);
    k054539_write(chip, control, k054539_read(chip, control) | control_on);
    k054539_write(chip, key_on, static_cast<uint8_t>(1u << ch));
}

void ChipTest::render(int chip, int count)
{
    // A sample that the renderer leaves unwritten shows up as 0x5555 instead of passing for
    // silence.
    left.assign(static_cast<size_t>(count), 0x5555);
    right.assign(static_cast<size_t>(count), 0x5555);
    chip_output_pair pair{left.data(), right.data()};
    k054539_render(chip, &pair, count);
}

double gain(uint8_t volume, uint8_t pan, bool left_side)
{
    // Pans 0x11, 0x18 and 0x1f give 0, 7 and 14; the right side reads the table mirrored.
    int p = pan >= 0x11 && pan <= 0x1f ? pan - 0x11 : 7;
    return k054539_volume_table[volume & 0x7f] * k054539_pan_table[left_side ? p : 14 - p];
}

int16_t contribution(int32_t value, uint8_t volume, uint8_t pan, bool left_side)
{
    return static_cast<int16_t>(std::trunc(value * gain(volume, pan, left_side)));
}
