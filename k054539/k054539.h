// The K054539 PCM sound chip, two instances: register file, key on/off, the
// byte window into chip RAM and sample ROM, and rendering of one tick.
//
// Both chips play from the one sample image (sample_rom, sample_rom_size of
// romset/romset.h). Call k054539_init once, after the sample image is loaded
// and before the first register access or render.
#pragma once
#include <cstdint>

// One chip's output for one tick: two buffers of signed 16-bit samples that
// the caller owns.
struct chip_output_pair {
    int16_t* left;
    int16_t* right;
};

// What the renderer keeps of a channel between two calls.
struct k054539_channel {
    int32_t pos;          // byte address of the current unit in the sample image
    uint32_t frac;        // step fraction, 1/65536 of a unit
    int32_t sample;       // value being output
    int32_t prev_sample;  // value before the last step
};

struct k054539_chip {
    uint8_t regs[0x230];      // registers 0x000-0x22f
    uint8_t* ram;             // 16 KB, reachable only through the window
    int32_t window_pos;       // next window byte, counted from the window's start
    int32_t window_size;      // 0x4000 (RAM), 0x20000 (ROM bank) or 0 before the first select
    // The RAM while the RAM is selected, else null. A ROM bank is kept as
    // its byte offset in the sample image instead of a pointer: banks may lie
    // past the end of the image, where no pointer may be formed.
    uint8_t* window_base;
    uint32_t window_rom_offset;  // bank × 0x20000 while a ROM bank is selected
    k054539_channel channels[8];
};

// Register map of one chip. Multi-byte values are little-endian: the lowest
// register holds the least significant byte.
namespace k054539_regs {
// Channel ch owns the block of channel_stride registers from ch × channel_stride.
constexpr int channel_stride = 0x20;
constexpr int pitch = 0x00;       // 3 bytes: step per output sample, 0x10000 = one unit
constexpr int volume = 0x03;      // bits 0-6: attenuation index, 0 loudest
constexpr int pan = 0x05;         // 0x11 (left) to 0x1f (right); other values: centre
constexpr int loop_addr = 0x08;   // 3 bytes: byte address played after an end marker
constexpr int start_addr = 0x0c;  // 3 bytes: byte address; receives the position back
// Per channel, at base + 2 × ch.
constexpr int channel_mode = 0x200;
constexpr int channel_loop = 0x201;
constexpr int key_on = 0x214;
constexpr int key_off = 0x215;
constexpr int active_mask = 0x22c;    // bit ch set: channel ch plays
constexpr int window_data = 0x22d;    // data port of the byte window
constexpr int window_select = 0x22e;  // select_ram, or a ROM bank number
constexpr int control = 0x22f;
constexpr int register_count = 0x230;

// Bits of channel_mode.
constexpr uint8_t mode_format = 0x0c;
constexpr uint8_t format_pcm8 = 0x00;
constexpr uint8_t format_pcm16 = 0x04;
constexpr uint8_t format_dpcm = 0x08;
constexpr uint8_t format_none = 0x0c;
constexpr uint8_t mode_reverse = 0x20;
// Bit of channel_loop.
constexpr uint8_t loop_on = 0x01;
// Bits of control.
constexpr uint8_t control_on = 0x01;
constexpr uint8_t control_window_read = 0x10;
constexpr uint8_t control_hold = 0x80;
// Value of window_select that selects the chip's RAM.
constexpr uint8_t select_ram = 0x80;

constexpr int ram_size = 0x4000;
constexpr int rom_bank_size = 0x20000;
}  // namespace k054539_regs

extern k054539_chip k054539_chips[2];
extern double k054539_volume_table[256];
extern double k054539_pan_table[15];
extern const int16_t k054539_dpcm_table[16];
extern uint32_t k054539_rom_mask;

// Builds the tables, clears both chips' registers and 16 KB RAMs (allocated on
// the first call, reused after) and computes the mask from sample_rom_size.
// A failed RAM allocation prints "K054539: cannot allocate chip RAM\n" and exits 1.
void k054539_init();
// Register write of one byte; chip 0 or 1, reg 0x000-0x22f.
void k054539_write(int chip, int reg, uint8_t value);
// Register read; chip 0 or 1, reg 0x000-0x22f; reg 0x22d reads the window.
uint8_t k054539_read(int chip, int reg);
// Clears the first `count` (0 or more) samples of both buffers of `pair` and
// adds `count` output samples (48000 Hz) of the chip's active channels.
void k054539_render(int chip, const chip_output_pair* pair, int count);
