// Chip state, the volume, pan and DPCM tables, and the sample-address mask.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "k054539/k054539.h"
#include "romset/romset.h"

using namespace k054539_regs;

k054539_chip k054539_chips[2];
double k054539_volume_table[256];
double k054539_pan_table[15];
uint32_t k054539_rom_mask;

// Squares of 0 to 7 times 256 for the rising nibbles; the falling ones go
// down to -16384, so the table is not symmetric.
const int16_t k054539_dpcm_table[16] = {
    0,      256,    1024,  2304,  4096,  6400,  9216,  12544,
    -16384, -12544, -9216, -6400, -4096, -2304, -1024, -256,
};

// Each step attenuates by 0.5625 dB from a gain of 0.25 at entry 0. The
// exponent and the power are carried with a 64-bit significand and rounded to
// a double once: evaluating them in double leaves many entries a few ulps off
// (entry 127 among them). The factor 0.25 is exact.
// long double is the x87 80-bit format on x86-64, which gives exactly that
// 64-bit significand; the assertion keeps a port from silently losing it.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the volume and pan tables need a 64-bit significand");

static void build_volume_table()
{
    for (int i = 0; i < 256; i++) {
        long double y = (static_cast<long double>(i) * -36.0L * 0.015625L) / 20.0L;
        double power = static_cast<double>(powl(10.0L, y));
        k054539_volume_table[i] = power * 0.25;
    }
}

// Constant-power pan law: entry p squared plus entry 14 - p squared is 1.
static void build_pan_table()
{
    for (int i = 0; i < 15; i++) {
        long double gain = sqrtl(14.0L - i) / sqrtl(14.0L);
        k054539_pan_table[i] = static_cast<double>(gain);
    }
}

// The smallest 2^n - 1 (n = 1 to 31) that covers the image; 0 for images of
// 0 or 1 byte and above 2^31 bytes.
static uint32_t rom_mask_for(uint32_t size)
{
    if (size <= 1)
        return 0;
    for (int n = 1; n <= 31; n++) {
        uint32_t span = uint32_t{1} << n;
        if (span >= size)
            return span - 1;
    }
    return 0;
}

// A second call (tests do this) clears and reuses the RAM it allocated first.
static void clear_chip(k054539_chip* chip)
{
    memset(chip->regs, 0, sizeof chip->regs);
    if (chip->ram == nullptr) {
        chip->ram = static_cast<uint8_t*>(calloc(ram_size, 1));
        if (chip->ram == nullptr) {
            fprintf(stderr, "K054539: cannot allocate chip RAM\n");
            exit(1);
        }
    } else {
        memset(chip->ram, 0, ram_size);
    }
    chip->window_pos = 0;
}

void k054539_init()
{
    build_volume_table();
    build_pan_table();
    clear_chip(&k054539_chips[0]);
    clear_chip(&k054539_chips[1]);
    k054539_rom_mask = rom_mask_for(static_cast<uint32_t>(sample_rom_size));
}
