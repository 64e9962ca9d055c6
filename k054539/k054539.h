// The K054539 PCM sound chip, two instances: register file, key on/off, the
// byte window into chip RAM and sample ROM, and rendering of one tick.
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
    uint8_t* window_base;     // start of the selected window; null before the first select
    k054539_channel channels[8];
};

extern k054539_chip k054539_chips[2];
extern double k054539_volume_table[256];
extern double k054539_pan_table[15];
extern const int16_t k054539_dpcm_table[16];
extern uint32_t k054539_rom_mask;

// Builds the tables, clears both chips and computes the mask from sample_rom_size.
void k054539_init();
// Register write of one byte; chip 0 or 1, reg 0x000-0x22f.
void k054539_write(int chip, int reg, uint8_t value);
// Register read; reg 0x22d reads the window.
uint8_t k054539_read(int chip, int reg);
// Clears both buffers of `pair` and adds `count` samples of the chip's output.
void k054539_render(int chip, const chip_output_pair* pair, int count);
