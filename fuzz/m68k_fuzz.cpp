// Random code on the 68000 core: a random program image with valid reset
// vectors, random registers, a few runs with random budgets and interrupt
// requests. The image buffer is exactly the fetch region, so AddressSanitizer
// catches any instruction fetch outside it; the handlers check every address
// they get, and the run results and cycle counts are checked against the
// control contract.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "m68k/m68k.h"

namespace {

constexpr uint32_t vector_table_size = 0x400;
constexpr uint32_t max_image_size = 0x10000;
constexpr uint32_t ram_base = 0x100000;
constexpr uint32_t ram_size = 0x10000;
// Generous bound on what a run may take beyond its budget: seven accepted
// interrupts plus the longest instruction with its exception processing.
constexpr int32_t max_overshoot = 7 * 44 + 700;

// 68000 byte a of the image or RAM lies at host offset a XOR 1, as on the board.
uint8_t* image;
uint32_t image_size;
uint8_t* ram;
bool running;  // handlers may only be called from inside m68k_execute

void check(bool ok) {
    if (!ok) std::abort();
}

uint32_t load8(uint32_t a) {
    if (a < image_size) return image[a ^ 1];
    if (a - ram_base < ram_size) return ram[(a - ram_base) ^ 1];
    return 0xff;
}

void store8(uint32_t a, uint32_t v) {
    if (a - ram_base < ram_size) ram[(a - ram_base) ^ 1] = static_cast<uint8_t>(v);
}

void check_address(uint32_t a) {
    check(running);
    check(a <= 0xffffff);
}

// A word or long may run past 0xffffff; its bytes beyond read as unmapped.
uint32_t read_byte(uint32_t a) {
    check_address(a);
    return load8(a);
}
uint32_t read_word(uint32_t a) {
    check_address(a);
    return load8(a) << 8 | load8(a + 1);
}
uint32_t read_long(uint32_t a) {
    check_address(a);
    return load8(a) << 24 | load8(a + 1) << 16 | load8(a + 2) << 8 | load8(a + 3);
}
void write_byte(uint32_t a, uint32_t v) {
    check_address(a);
    store8(a, v);
}
void write_word(uint32_t a, uint32_t v) {
    check_address(a);
    store8(a, v >> 8);
    store8(a + 1, v);
}
void write_long(uint32_t a, uint32_t v) {
    check_address(a);
    for (uint32_t i = 0; i < 4; ++i) store8(a + i, v >> (24 - 8 * i));
}

// Reads the input front to back; past its end every value is 0.
struct input {
    const uint8_t* data;
    size_t size;
    uint32_t take(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v <<= 8;
            if (size > 0) {
                v |= *data++;
                --size;
            }
        }
        return v;
    }
};

void set_image_long(uint32_t a, uint32_t v) {
    for (uint32_t i = 0; i < 4; ++i) image[(a + i) ^ 1] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

uint32_t image_long(uint32_t a) {
    return uint32_t{image[a ^ 1]} << 24 | uint32_t{image[(a + 1) ^ 1]} << 16 |
           uint32_t{image[(a + 2) ^ 1]} << 8 | image[(a + 3) ^ 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool initialised = false;
    if (!initialised) {
        check(m68k_init() == 0);
        initialised = true;
    }
    input in{data, size};

    m68k_registers regs;
    for (uint32_t& d : regs.d) d = in.take(4);
    for (uint32_t& a : regs.a) a = in.take(4);
    regs.usp = in.take(4);
    regs.ssp = in.take(4);
    regs.sr = static_cast<uint16_t>(in.take(2));
    const uint32_t pc_choice = in.take(2);
    const int runs = 1 + static_cast<int>(in.take(1) % 4);
    struct run_plan {
        int32_t budget;
        int level;
        int vector;
    } plan[4];
    for (run_plan& p : plan) {
        // Mostly budgets around a tick; sometimes near the most negative
        // budget, which still runs one instruction.
        const uint32_t kind = in.take(1);
        const uint32_t amount = in.take(2);
        p.budget = kind % 8 == 7 ? static_cast<int32_t>(0x80000000u + amount)
                                 : static_cast<int16_t>(amount);
        p.level = static_cast<int>(in.take(1) % 10) - 1;  // -1 to 8: a few bad levels
        p.vector = static_cast<int>(in.take(2) % 300) - 10;
    }

    // The rest is the image: the vector table, then code.
    uint32_t code = static_cast<uint32_t>(in.size < max_image_size ? in.size : max_image_size);
    image_size = code < vector_table_size + 8 ? vector_table_size + 8 : (code + 1) & ~1u;
    std::unique_ptr<uint8_t[]> image_buffer(new uint8_t[image_size]());
    std::unique_ptr<uint8_t[]> ram_buffer(new uint8_t[ram_size]());
    image = image_buffer.get();
    ram = ram_buffer.get();
    for (uint32_t a = 0; a < code; ++a) image[a ^ 1] = in.data[a];

    // Reset vectors that work; exception vectors mostly into the image (any
    // parity), sometimes anywhere.
    set_image_long(0, ram_base + ram_size);
    set_image_long(4, vector_table_size);
    for (uint32_t v = 2; v < 256; ++v) {
        uint32_t raw = image_long(4 * v);
        if ((raw & 0x80000000u) == 0) set_image_long(4 * v, (raw & 0xffffff) % image_size);
    }

    m68k_fetch_region map[2] = {
        {0, image_size - 1, reinterpret_cast<intptr_t>(image)},
        {0xffffffff, 0xffffffff, 0},
    };
    m68k_set_fetch(map);
    m68k_set_read_byte(read_byte);
    m68k_set_read_word(read_word);
    m68k_set_read_long(read_long);
    m68k_set_write_byte(write_byte);
    m68k_set_write_word(write_word);
    m68k_set_write_long(write_long);
    check(m68k_reset() == 0);

    regs.pc = (pc_choice & 0x8000) ? pc_choice << 9 ^ pc_choice
                                   : vector_table_size + pc_choice % (image_size - vector_table_size);
    m68k_set_registers(&regs);

    bool halted = false;
    for (int r = 0; r < runs; ++r) {
        const run_plan& p = plan[r];
        int result = m68k_interrupt(p.level, p.vector);
        if (p.level < 1 || p.level > 7)
            check(result == 3);
        else if (p.vector < 2 || p.vector > 256)
            check(result == 4);
        else
            check(result == 0 || result == 5);

        m68k_registers before;
        m68k_get_registers(&before);
        running = true;
        result = m68k_execute(p.budget);
        running = false;
        const int32_t elapsed = m68k_elapsed_cycles();
        const int64_t ceiling = int64_t{p.budget > 0 ? p.budget : 0} + max_overshoot;
        m68k_get_registers(&regs);
        if (halted) {
            // A halted CPU stays where it is.
            check(result == 1 && elapsed == 0);
            check(std::memcmp(before.d, regs.d, sizeof regs.d) == 0);
            check(std::memcmp(before.a, regs.a, sizeof regs.a) == 0);
            check(before.usp == regs.usp && before.ssp == regs.ssp);
            check(before.sr == regs.sr && before.pc == regs.pc);
        } else if (result == 1) {
            halted = true;
            check(elapsed >= 0 && elapsed <= ceiling);
        } else {
            check(result == 0);
            check(elapsed >= p.budget && elapsed <= ceiling);
        }
    }
    return 0;
}
