/*
 * Points the board's globals at memories owned by a board_memories object, and resets the chips
 * and hook counts between tests. The constructor installs the pointers and sizes and the
 * destructor clears them, so two such objects must not overlap in use. Images and work RAM hold
 * the two bytes of a 68000 word swapped, which the RAM accessors and load_program allow for. Call
 * reset_chips after the install, because k054539_init works on the sample image.
 */
#include "support.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "board/board.h"
#include "k054539/k054539.h"
#include "romset/romset.h"

int latch_hook_calls = 0;
int host_fe_calls = 0;

// These replace the board's weak hooks, which do nothing, for the whole test
// program.
void board_hook_latch_read() { latch_hook_calls++; }
void board_hook_host_fe() { host_fe_calls++; }

void reset_hook_counts()
{
    latch_hook_calls = 0;
    host_fe_calls = 0;
}

board_memories::board_memories(size_t program_size, size_t sample_size)
    : program(program_size), samples(sample_size)
{
    install();
}

board_memories::~board_memories()
{
    program_rom = nullptr;
    program_rom_size = 0;
    sample_rom = nullptr;
    sample_rom_size = 0;
    work_ram = nullptr;
    sound_latch = nullptr;
}

void board_memories::install()
{
    program_rom = program.data();
    program_rom_size = static_cast<int32_t>(program.size());
    // data() of an empty vector need not be null, so the no-samples case is set explicitly.
    sample_rom = samples.empty() ? nullptr : samples.data();
    sample_rom_size = static_cast<int32_t>(samples.size());
    work_ram = ram.data();
    sound_latch = latch.data();
}

uint8_t board_memories::ram_byte(uint32_t address) const
{
    // Address 0x100003 reads offset 3 ^ 1 = 2. An address below 0x100000 wraps to a huge offset,
    // so at() throws for it too.
    return ram.at((address - 0x100000) ^ 1);
}

uint16_t board_memories::ram_word(uint32_t address) const
{
    uint32_t o = address - 0x100000;
    return static_cast<uint16_t>(ram.at(o) | ram.at(o + 1) << 8);
}

void board_memories::set_ram_word(uint32_t address, uint16_t value)
{
    uint32_t o = address - 0x100000;
    ram.at(o) = static_cast<uint8_t>(value);
    ram.at(o + 1) = static_cast<uint8_t>(value >> 8);
}

std::vector<uint8_t> program_binary(const std::string& name)
{
    std::string path = std::string(BOARD_PROGRAM_DIR) + "/" + name + ".bin";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void load_program(std::vector<uint8_t>& image, const std::vector<uint8_t>& binary)
{
    if (binary.size() > image.size())
        throw std::runtime_error("program larger than its image");
    for (size_t a = 0; a < binary.size(); a++)
        image[a ^ 1] = binary[a];
}

void reset_chips()
{
    // Everything but the RAM pointer, which init reuses (and clears).
    for (k054539_chip& chip : k054539_chips) {
        uint8_t* ram = chip.ram;
        std::memset(&chip, 0, sizeof chip);
        chip.ram = ram;
    }
    k054539_init();
}
