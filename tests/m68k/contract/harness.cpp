/*
 * Runs the 68000 core against a flat byte array holding a program image and RAM, and records what
 * the core reads and writes through its handlers. SetUp rebuilds the memory, the fetch map and the
 * handlers before each test, then resets the core and empties the log. A test next places the CPU
 * at an entry point and compares the log, registers or memory with what it expects. The log, map
 * and memory are globals shared by all tests, so isolation depends on SetUp.
 */
#include "harness.h"

#include <array>
#include <fstream>
#include <iomanip>
#include <iterator>

namespace contract {

std::vector<access> accesses;
m68k_fetch_region fetch_map[4];

namespace {

// 68000 byte a lies at host offset a XOR 1, as in the board's program image:
// the fetch map reads instruction words as little-endian host words.
std::array<uint8_t, memory_size> memory;
std::vector<uint8_t> program;  // contract.bin, in 68000 byte order

// Addresses beyond the model read as 0xff instead of indexing outside the array. The XOR cannot
// leave it either, because its size is even.
uint32_t read8(uint32_t a) { return a < memory_size ? memory[a ^ 1] : 0xff; }
uint32_t read16(uint32_t a) { return read8(a) << 8 | read8(a + 1); }
uint32_t read32(uint32_t a) { return read16(a) << 16 | read16(a + 2); }
// The image is read-only, as on the board; only the RAM takes writes.
void write8(uint32_t a, uint32_t v) {
    if (a >= ram_base && a < memory_size) memory[a ^ 1] = static_cast<uint8_t>(v);
}

// The handlers log one entry per call with its full width, so a long read appears as a single read
// of 4, not as four bytes.
uint32_t handle_read_byte(uint32_t a) {
    uint32_t v = read8(a);
    accesses.push_back(read(1, a, v));
    return v;
}
uint32_t handle_read_word(uint32_t a) {
    uint32_t v = read16(a);
    accesses.push_back(read(2, a, v));
    return v;
}
uint32_t handle_read_long(uint32_t a) {
    uint32_t v = read32(a);
    accesses.push_back(read(4, a, v));
    return v;
}
void handle_write_byte(uint32_t a, uint32_t v) {
    accesses.push_back(write(1, a, v));
    write8(a, v);
}
void handle_write_word(uint32_t a, uint32_t v) {
    accesses.push_back(write(2, a, v));
    write8(a, v >> 8);
    write8(a + 1, v);
}
void handle_write_long(uint32_t a, uint32_t v) {
    accesses.push_back(write(4, a, v));
    write8(a, v >> 24);
    write8(a + 1, v >> 16);
    write8(a + 2, v >> 8);
    write8(a + 3, v);
}

// The file is read once per process and kept; SetUp copies it afresh into memory for each test.
void load_program() {
    if (!program.empty()) return;
    std::ifstream in(CONTRACT_PROGRAM, std::ios::binary);
    program.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const access& a) {
    return out << (a.write ? "write" : "read") << a.width << "(0x" << std::hex << a.address
               << ", 0x" << a.value << std::dec << ")";
}

access read(int width, uint32_t address, uint32_t value) {
    return {false, width, address, value};
}

access write(int width, uint32_t address, uint32_t value) {
    // Width 2 gives (1 << 16) - 1 = 0xffff. Width 4 is handled apart because shifting a 32-bit
    // value by 32 is undefined.
    uint32_t mask = width == 4 ? 0xffffffffu : (1u << (8 * width)) - 1;
    return {true, width, address, value & mask};
}

void Core::SetUp() {
    // Static because GoogleTest builds a new fixture object for each test, while the core is
    // initialised once per process.
    static bool initialised = false;
    if (!initialised) {
        ASSERT_EQ(m68k_init(), 0);
        initialised = true;
    }
    load_program();
    ASSERT_FALSE(program.empty()) << "cannot read " << CONTRACT_PROGRAM;
    // Bytes are swapped in pairs, so an odd image would put its last byte one past image_size() -
    // 1.
    ASSERT_EQ(program.size() % 2, 0u);
    ASSERT_LT(program.size(), ram_base);
    memory.fill(0);
    for (uint32_t a = 0; a < program.size(); ++a) memory[a ^ 1] = program[a];

    // Both records are set again because a test may have changed them.
    map_image(0, image_size() - 1);
    fetch_map[1] = {0xffffffff, 0xffffffff, 0};
    m68k_set_fetch(fetch_map);
    m68k_set_read_byte(handle_read_byte);
    m68k_set_read_word(handle_read_word);
    m68k_set_read_long(handle_read_long);
    m68k_set_write_byte(handle_write_byte);
    m68k_set_write_word(handle_write_word);
    m68k_set_write_long(handle_write_long);
    ASSERT_EQ(m68k_reset(), 0);
    // Cleared last, so that nothing logged during the reset counts towards the test.
    accesses.clear();
}

// The table holds one 32-bit address per entry: stop_entry is number 2, so its address is read
// from 0x408.
uint32_t Core::at(entry e) const { return read32(0x400 + 4 * static_cast<uint32_t>(e)); }

uint32_t Core::image_size() const { return static_cast<uint32_t>(program.size()); }

m68k_registers Core::registers() const {
    m68k_registers r;
    m68k_get_registers(&r);
    return r;
}

void Core::enter(entry e, uint16_t sr) { enter_at(at(e), sr); }

void Core::enter_at(uint32_t pc, uint16_t sr) {
    // Starts from the current registers, so those not set below keep their values. Both stack
    // pointers are set, which covers either mode that sr selects.
    m68k_registers r = registers();
    r.pc = pc;
    r.sr = sr;
    r.a[5] = log_base;
    r.ssp = stack_top;
    r.usp = user_stack_top;
    m68k_set_registers(&r);
}

// A zero byte ends the log. SetUp zeroes the RAM, so the program must append only nonzero bytes.
std::vector<uint8_t> Core::order_log() const {
    std::vector<uint8_t> out;
    for (uint32_t a = log_base; byte_at(a) != 0; ++a) out.push_back(byte_at(a));
    return out;
}

uint8_t Core::byte_at(uint32_t address) { return static_cast<uint8_t>(read8(address)); }

uint32_t Core::long_at(uint32_t address) { return read32(address); }

// Stores the high byte first, straight into memory: it adds no log entry and, unlike write8, can
// also change the program image.
void Core::set_long(uint32_t address, uint32_t value) {
    for (int i = 0; i < 4; ++i) memory[(address + i) ^ 1] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void Core::map_image(uint32_t first, uint32_t last) {
    fetch_map[0] = {first, last, reinterpret_cast<intptr_t>(memory.data())};
}

}  // namespace contract
