// Shared fixtures of the board tests: exact-size memories installed in the
// board's globals, 68000 programs assembled by the build, and hooks that count.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Calls of the board's hooks since the last reset_hook_counts().
extern int latch_hook_calls;
extern int host_fe_calls;
void reset_hook_counts();

// The board's memories, each allocated with its exact size so that AddressSanitizer
// catches any access past an end, and installed in the romset globals.
struct board_memories {
    std::vector<uint8_t> program;  // host word order: 68000 byte a at offset a ^ 1
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x4000);
    std::vector<uint8_t> latch = std::vector<uint8_t>(16);
    std::vector<uint8_t> samples;

    board_memories(size_t program_size, size_t sample_size);
    ~board_memories();  // clears the globals again
    void install();

    // The 68000 byte at work RAM address 0x100000 + o, and the word at an even o.
    uint8_t ram_byte(uint32_t address) const;
    uint16_t ram_word(uint32_t address) const;
    void set_ram_word(uint32_t address, uint16_t value);
};

// The flat binary of a test program (68000 address 0 first), as the build
// assembled it from tests/board/programs/NAME.s.
std::vector<uint8_t> program_binary(const std::string& name);
// Copies a flat binary into a program image in host word order.
void load_program(std::vector<uint8_t>& image, const std::vector<uint8_t>& binary);

// k054539_init on the installed sample image, plus the parts of the chip
// records that init leaves alone (windows, channel records).
void reset_chips();
