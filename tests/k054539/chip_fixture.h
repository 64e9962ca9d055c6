// A pair of chips on a zero-filled sample image of exact size, as at start-up,
// with helpers to program a channel and to render one call.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "k054539/k054539.h"
#include "romset/romset.h"

// Short names for the mode register's formats and reverse bit in case tables.
constexpr uint8_t pcm8 = k054539_regs::format_pcm8;
constexpr uint8_t pcm16 = k054539_regs::format_pcm16;
constexpr uint8_t dpcm = k054539_regs::format_dpcm;
constexpr uint8_t reverse = k054539_regs::mode_reverse;

// The registers of one channel, as a test programs them.
struct voice {
    uint8_t mode = k054539_regs::format_pcm8;  // format bits | mode_reverse
    bool loop = false;
    uint32_t pitch = 0x10000;
    uint32_t start = 0;
    uint32_t loop_addr = 0;
    uint8_t volume = 0;
    uint8_t pan = 0x18;
};

class ChipTest : public testing::Test {
protected:
    void SetUp() override { use_image(0x1000); }
    void TearDown() override;

    // Replaces the sample image by `size` zero bytes (size 0: no image at all)
    // and initialises both chips afresh, channel records and windows included.
    void use_image(size_t size);
    // Copies bytes into the image from addr on.
    void put(uint32_t addr, std::initializer_list<uint8_t> bytes);

    static void write24(int chip, int reg, uint32_t value);
    static uint32_t read24(int chip, int reg);
    // Writes every register of the channel, turns the chip on and keys the channel on.
    static void program(int chip, int ch, const voice& v);
    // Renders `count` samples of the chip into left and right.
    void render(int chip, int count);

    std::vector<uint8_t> rom;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
};

// The left and right gains of a channel with these volume and pan registers,
// formed from the chip's tables as the hardware forms them.
double gain(uint8_t volume, uint8_t pan, bool left_side);
// A channel's contribution to one output sample: value × gain, truncated toward zero.
int16_t contribution(int32_t value, uint8_t volume, uint8_t pan, bool left_side);
