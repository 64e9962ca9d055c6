// The sound CPU's address decoder. Address bits 20-23 pick one of sixteen 1 MB
// regions; each populated region then makes one fixed test of the whole
// address, so nothing is mirrored: an address that fails its test reads as the
// open bus (all ones) and swallows writes.
#include "board/board.h"
#include "k054539/k054539.h"
#include "romset/romset.h"

namespace {

enum region : uint32_t {
    region_program = 0,
    region_work_ram = 1,
    region_chips = 2,
    region_host_data = 3,
    region_latch = 4,
    region_host_command = 5,
};

constexpr uint32_t work_ram_base = 0x100000;
constexpr uint32_t work_ram_last = work_ram_base + work_ram_size - 1;
constexpr uint32_t chips_last = 0x20045f;
constexpr uint32_t host_data_address = 0x300001;
constexpr uint32_t latch_last = 0x400001 + 2 * (sound_latch_size - 1);  // 0x40001f
constexpr uint32_t latch_hook_address = 0x400011;  // register 8, low byte of the command
constexpr uint32_t host_command_address = 0x500001;

constexpr uint32_t open_byte = 0xff;
constexpr uint32_t open_word = 0xffff;

inline uint32_t region_of(uint32_t a) { return (a >> 20) & 0xf; }

// Chip 0 sits on the upper byte lane (even addresses), chip 1 on the lower.
inline int chip_register(uint32_t a) { return static_cast<int>((a >> 1) & 0xfff); }

inline uint32_t program_size() { return static_cast<uint32_t>(program_rom_size); }

// The buffers hold 68000 words in host order, so a word access at host offset
// o takes o (bits 0-7) and o + 1 (bits 8-15), whatever the parity of the
// address. Only a word at an odd last address has o + 1 == size: that byte
// would be the 68000 byte at the unmapped address beyond the buffer, so it
// reads as the open bus and is not written. The common case touches both
// bytes through one pointer after one test, so that the compiler makes a
// single 16-bit load or store of them: a later word read of the same address
// then takes its value straight from that store.
inline uint32_t read_host_word(const uint8_t* buffer, uint32_t o, uint32_t size)
{
    const uint8_t* p = buffer + o;
    if (o + 1 < size)
        return static_cast<uint32_t>(p[1]) << 8 | p[0];
    return open_byte << 8 | p[0];
}

inline void write_host_word(uint8_t* buffer, uint32_t o, uint32_t size, uint32_t value)
{
    uint8_t* p = buffer + o;
    if (o + 1 < size) {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
    } else {
        p[0] = static_cast<uint8_t>(value);
    }
}

// A long whose two words lie whole in one buffer: the word at host offset o
// in bits 16-31, the word at o + 2 in bits 0-15.
inline uint32_t read_host_long(const uint8_t* buffer, uint32_t o)
{
    const uint8_t* p = buffer + o;
    uint32_t high = static_cast<uint32_t>(p[1]) << 8 | p[0];
    uint32_t low = static_cast<uint32_t>(p[3]) << 8 | p[2];
    return high << 16 | low;
}

inline void write_host_long(uint8_t* buffer, uint32_t o, uint32_t value)
{
    uint32_t high = value >> 16;
    uint32_t low = value & 0xffff;
    uint8_t* p = buffer + o;
    p[0] = static_cast<uint8_t>(high);
    p[1] = static_cast<uint8_t>(high >> 8);
    p[2] = static_cast<uint8_t>(low);
    p[3] = static_cast<uint8_t>(low >> 8);
}

// True when both words of a long at `a` lie in the image or in the work RAM:
// each half would decode to its buffer on its own. The first test bounds a,
// so that a + 3 cannot wrap.
inline bool long_in_program(uint32_t a) { return a <= work_ram_base - 4 && a + 3 < program_size(); }
inline bool long_in_work_ram(uint32_t a) { return a - work_ram_base <= work_ram_size - 4; }

// The chips' word accesses stay out of line, so that the handlers' common
// paths into the buffers need no stack frame.
[[gnu::noinline]] uint32_t read_chip_word(uint32_t a)
{
    int r = chip_register(a);
    uint32_t high = k054539_read(0, r);  // chip 0 is read first
    uint32_t low = k054539_read(1, r);
    return high << 8 | low;
}

[[gnu::noinline]] void write_chip_word(uint32_t a, uint32_t value)
{
    int r = chip_register(a);
    k054539_write(0, r, static_cast<uint8_t>(value >> 8));  // chip 0 first
    k054539_write(1, r, static_cast<uint8_t>(value));
}

inline int latch_register(uint32_t a) { return static_cast<int>((a >> 1) & (sound_latch_size - 1)); }
inline bool latch_hit(uint32_t a) { return (a & 1) != 0 && a <= latch_last; }

}  // namespace

[[gnu::weak]] void board_hook_latch_read() {}

namespace {

// A long that does not lie whole in one buffer is two word accesses, each
// decoded on its own. a + 2 stays a 32-bit address: a long at 0xfffffe reads
// its second half from 0x1000000, which is region 0 beyond the image, not
// address 0. Out of line, like the chips' words.
[[gnu::noinline]] uint32_t read_long_halves(uint32_t a)
{
    uint32_t high = board_read_word(a);
    uint32_t low = board_read_word(a + 2);
    return high << 16 | low;
}

[[gnu::noinline]] void write_long_halves(uint32_t a, uint32_t value)
{
    board_write_word(a, value >> 16);
    board_write_word(a + 2, value & 0xffff);
}

}  // namespace

uint32_t board_read_byte(uint32_t a)
{
    switch (region_of(a)) {
    case region_program:
        if (a < program_size())
            return program_rom[a ^ 1];
        break;
    case region_work_ram:
        if (a <= work_ram_last)
            return work_ram[(a - work_ram_base) ^ 1];
        break;
    case region_chips:
        if (a <= chips_last)
            return k054539_read(static_cast<int>(a & 1), chip_register(a));
        break;
    case region_host_data:
        if (a == host_data_address)
            return host_port_read_data();
        break;
    case region_latch:
        if (latch_hit(a)) {
            if (a == latch_hook_address)
                board_hook_latch_read();
            return sound_latch[latch_register(a)];
        }
        break;
    case region_host_command:
        if (a == host_command_address)
            return host_port_read_status();
        break;
    default:
        break;
    }
    return open_byte;
}

uint32_t board_read_word(uint32_t a)
{
    switch (region_of(a)) {
    case region_program: {
        uint32_t size = program_size();
        if (a < size)
            return read_host_word(program_rom, a, size);
        break;
    }
    case region_work_ram:
        if (a <= work_ram_last)
            return read_host_word(work_ram, a - work_ram_base, work_ram_size);
        break;
    case region_chips:
        if (a <= chips_last)
            return read_chip_word(a);
        break;
    default:  // the latch and the host port answer byte accesses only
        break;
    }
    return open_word;
}

uint32_t board_read_long(uint32_t a)
{
    if (long_in_work_ram(a))
        return read_host_long(work_ram, a - work_ram_base);
    if (long_in_program(a))
        return read_host_long(program_rom, a);
    return read_long_halves(a);
}

void board_write_byte(uint32_t a, uint32_t value)
{
    uint8_t byte = static_cast<uint8_t>(value);
    switch (region_of(a)) {
    case region_work_ram:
        if (a <= work_ram_last)
            work_ram[(a - work_ram_base) ^ 1] = byte;
        break;
    case region_chips:
        if (a <= chips_last)
            k054539_write(static_cast<int>(a & 1), chip_register(a), byte);
        break;
    case region_host_data:
        if (a == host_data_address)
            host_port_write_data(byte);
        break;
    case region_latch:
        if (latch_hit(a))
            sound_latch[latch_register(a)] = byte;
        break;
    case region_host_command:
        if (a == host_command_address)
            host_port_write_command(byte);
        break;
    default:  // the program image is read-only
        break;
    }
}

void board_write_word(uint32_t a, uint32_t value)
{
    switch (region_of(a)) {
    case region_work_ram:
        if (a <= work_ram_last)
            write_host_word(work_ram, a - work_ram_base, work_ram_size, value);
        break;
    case region_chips:
        if (a <= chips_last)
            write_chip_word(a, value);
        break;
    default:
        break;
    }
}

void board_write_long(uint32_t a, uint32_t value)
{
    if (long_in_work_ram(a))
        write_host_long(work_ram, a - work_ram_base, value);
    else
        write_long_halves(a, value);
}
