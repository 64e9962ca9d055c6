// Register writes and reads: key on and key off, and the byte window through
// which the sound program fills the chip's RAM and reads sample-ROM banks.
#include "k054539/k054539.h"
#include "romset/romset.h"

using namespace k054539_regs;

// Key on and key off touch only the active mask, and nothing while hold is on.
static void change_active(k054539_chip* chip, uint8_t channels, bool on)
{
    if (chip->regs[control] & control_hold)
        return;
    if (on)
        chip->regs[active_mask] |= channels;
    else
        chip->regs[active_mask] &= static_cast<uint8_t>(~channels);
}

// Reads and writes share the one position. Before the first select the size
// is 0, so the position only counts up (in unsigned arithmetic: it may wrap).
static void advance_window(k054539_chip* chip)
{
    chip->window_pos = static_cast<int32_t>(static_cast<uint32_t>(chip->window_pos) + 1);
    if (chip->window_pos == chip->window_size)
        chip->window_pos = 0;
}

// The bank number is not checked against the image: a bank past its end is a
// valid selection whose bytes read as 0 (see window_byte).
static void select_window(k054539_chip* chip, uint8_t value)
{
    if (value == select_ram) {
        chip->window_base = chip->ram;
        chip->window_size = ram_size;
    } else {
        chip->window_base = nullptr;
        chip->window_rom_offset = uint32_t{value} * rom_bank_size;
        chip->window_size = rom_bank_size;
    }
    chip->window_pos = 0;
}

// Only the RAM can be written; writes to a ROM bank, or before any select,
// store nothing but still move the position.
static void write_window(k054539_chip* chip, uint8_t value)
{
    if (chip->window_base != nullptr)
        chip->window_base[chip->window_pos] = value;
    advance_window(chip);
}

// Bytes of a ROM bank that lie past the end of the sample image read as 0,
// like the renderer's reads there.
static uint8_t window_byte(const k054539_chip* chip)
{
    if (chip->window_base != nullptr)
        return chip->window_base[chip->window_pos];
    uint32_t addr = chip->window_rom_offset + static_cast<uint32_t>(chip->window_pos);
    if (sample_rom_size > 0 && addr < static_cast<uint32_t>(sample_rom_size))
        return sample_rom[addr];
    return 0;
}

// With window reads off, and before the first select, a read returns 0 and
// leaves the position where it is.
static uint8_t read_window(k054539_chip* chip)
{
    if (!(chip->regs[control] & control_window_read) || chip->window_size == 0)
        return 0;
    uint8_t value = window_byte(chip);
    advance_window(chip);
    return value;
}

void k054539_write(int chip_index, int reg, uint8_t value)
{
    k054539_chip* chip = &k054539_chips[chip_index];
    chip->regs[reg] = value;
    switch (reg) {
    case key_on:
        change_active(chip, value, true);
        break;
    case key_off:
        change_active(chip, value, false);
        break;
    case window_data:
        write_window(chip, value);
        break;
    case window_select:
        select_window(chip, value);
        break;
    default:
        break;
    }
}

uint8_t k054539_read(int chip_index, int reg)
{
    k054539_chip* chip = &k054539_chips[chip_index];
    if (reg == window_data)
        return read_window(chip);
    return chip->regs[reg];
}
