// The chip registers as an input surface: from the fuzz input, a sample image
// of some size (allocated to exactly that size, so that the sanitizers see
// any read past it), register writes and reads on both chips, window
// accesses, and many rendered ticks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "k054539/k054539.h"
#include "romset/romset.h"

using namespace k054539_regs;

namespace {

struct input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t u16() { return byte() | uint32_t{byte()} << 8; }
    uint32_t u24() { return u16() | uint32_t{byte()} << 16; }
};

size_t image_size(input* in)
{
    switch (in->byte() % 6) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 0x300000;                // the catalogue's 3 MB size, mask 0x3fffff
    case 3: return 2 + in->u16();           // small, any size
    case 4: return 0x20000 + in->u16() - 0x8000;  // around one window bank
    default: return in->byte() + 1u;
    }
}

void write24(int chip, int reg, uint32_t value)
{
    k054539_write(chip, reg, static_cast<uint8_t>(value));
    k054539_write(chip, reg + 1, static_cast<uint8_t>(value >> 8));
    k054539_write(chip, reg + 2, static_cast<uint8_t>(value >> 16));
}

// An address near one of the image's edges, or anywhere.
uint32_t edge_address(input* in, size_t size)
{
    uint32_t offset = in->byte();
    switch (in->byte() % 4) {
    case 0: return static_cast<uint32_t>(size) - offset;
    case 1: return static_cast<uint32_t>(size) + offset;
    case 2: return offset;
    default: return in->u24();
    }
}

// A whole channel at once, so that short inputs reach playing channels.
void program_channel(input* in, int chip, size_t size)
{
    int ch = in->byte() % 8;
    int base = ch * channel_stride;
    // Half of the pitches stay below four units per sample, as music plays
    // them; the others take the full 24 bits.
    uint32_t step = in->u24();
    write24(chip, base + pitch, step & 0x800000 ? step & 0x3ffff : step);
    k054539_write(chip, base + volume, in->byte());
    k054539_write(chip, base + pan, in->byte());
    write24(chip, base + loop_addr, edge_address(in, size));
    write24(chip, base + start_addr, edge_address(in, size));
    k054539_write(chip, channel_mode + 2 * ch, in->byte());
    k054539_write(chip, channel_loop + 2 * ch, in->byte());
    k054539_write(chip, control, static_cast<uint8_t>(in->byte() | control_on));
    k054539_write(chip, key_on, static_cast<uint8_t>(1u << ch));
}

int16_t buffers[4][512];

void render_both(int count)
{
    chip_output_pair pairs[2] = {{buffers[0], buffers[1]}, {buffers[2], buffers[3]}};
    k054539_render(0, &pairs[0], count);
    k054539_render(1, &pairs[1], count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    input in{data, size};
    size_t rom_size = image_size(&in);
    std::vector<uint8_t> rom(rom_size, in.byte());
    // The rest of the input also seeds both ends of the image.
    size_t seed = std::min(rom_size, size - std::min(size, in.at));
    if (seed > 0) {
        memcpy(rom.data(), data + in.at, seed);
        memcpy(rom.data() + rom_size - seed, data + in.at, seed);
    }
    sample_rom = rom_size > 0 ? rom.data() : nullptr;
    sample_rom_size = static_cast<int32_t>(rom_size);

    for (k054539_chip& chip : k054539_chips) {
        uint8_t* ram = chip.ram;
        memset(&chip, 0, sizeof chip);
        chip.ram = ram;
    }
    k054539_init();

    int ops = 0;
    while (!in.empty() && ops++ < 256) {
        uint8_t op = in.byte();
        int chip = (op >> 3) & 1;
        switch (op & 7) {
        case 0:
        case 1:
            k054539_write(chip, static_cast<int>(in.u16() % register_count), in.byte());
            break;
        case 2:
            k054539_read(chip, static_cast<int>(in.u16() % register_count));
            break;
        case 3:  // window traffic
            if (op & 0x10)
                k054539_write(chip, window_select, in.byte());
            for (int i = in.byte(); i > 0; i--) {
                if (op & 0x20)
                    k054539_write(chip, window_data, static_cast<uint8_t>(i));
                else
                    k054539_read(chip, window_data);
            }
            break;
        case 4:
        case 5:
            program_channel(&in, chip, rom_size);
            break;
        case 6:
            render_both(op & 0x10 ? 98 : in.byte() * 2 % 512);
            break;
        default:
            for (int t = in.byte() % 8; t > 0; t--)
                render_both(98);
            break;
        }
    }
    for (int t = 0; t < 4; t++)
        render_both(98);
    sample_rom = nullptr;
    sample_rom_size = 0;
    return 0;
}
