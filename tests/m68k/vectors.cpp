// The conformance runner: a 16 MB memory behind the six handlers (bytes in
// the board's order, 68000 address a at host offset a XOR 1, so that the
// fetch map reads words straight from it), one instruction per case.
#include "vectors.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "m68k.h"

namespace vectors {

namespace {

// Parses a vector file case by case and runs each case on the core, reporting every difference as
// text. run_file decodes a case through Reader and read_case, and run_case then loads the initial
// state, executes once and compares the outcome. The core reaches the shared memory array through
// the handlers and the fetch map, and set_byte logs each write in a shared list. Every case relies
// on finding memory all zero, so run_case wipes what it used before returning.
constexpr uint32_t memory_size = 0x1000000;
constexpr uint32_t mask24 = 0xffffff;

// Allocated once; cleaned after each case.
uint8_t* memory;
std::vector<uint32_t> written;  // byte addresses written by the case

// Addresses wrap at 24 bits before the XOR: 0xff001000 becomes 0x001000 and is read at host offset
// 0x1001.
uint32_t byte_at(uint32_t a) { return memory[(a & mask24) ^ 1]; }
void set_byte(uint32_t a, uint32_t v)
{
    memory[(a & mask24) ^ 1] = static_cast<uint8_t>(v);
    written.push_back(a & mask24);
}
uint32_t word_at(uint32_t a) { return byte_at(a) << 8 | byte_at(a + 1); }

uint32_t read_byte(uint32_t a) { return byte_at(a); }
uint32_t read_word(uint32_t a) { return word_at(a); }
uint32_t read_long(uint32_t a) { return word_at(a) << 16 | word_at(a + 2); }
void write_byte(uint32_t a, uint32_t v) { set_byte(a, v); }
void write_word(uint32_t a, uint32_t v)
{
    set_byte(a, v >> 8);
    set_byte(a + 1, v);
}
// The high word goes first, and set_byte's cast drops surplus bits. For 0x12345678 the second
// write_word receives the whole value and stores 0x56, then 0x78.
void write_long(uint32_t a, uint32_t v)
{
    write_word(a, v >> 16);
    write_word(a + 2, v);
}

m68k_fetch_region fetch_map[2];

// Later calls return at once, so the handlers, map and zero-filled array stay in place for every
// file.
void set_up_core()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    memory = new uint8_t[memory_size]();
    fetch_map[0] = {0, mask24, reinterpret_cast<intptr_t>(memory)};
    fetch_map[1] = {0xffffffffu, 0xffffffffu, 0};
    m68k_init();
    m68k_set_fetch(fetch_map);
    m68k_set_read_byte(read_byte);
    m68k_set_read_word(read_word);
    m68k_set_read_long(read_long);
    m68k_set_write_byte(write_byte);
    m68k_set_write_word(write_word);
    m68k_set_write_long(write_long);
}

// A bounds-checked little-endian reader over the file's bytes.
struct Reader {
    const std::vector<uint8_t>& data;
    size_t pos = 0;
    bool bad = false;
    // A read past the end sets bad, returns 0 and leaves pos alone. The flag is never cleared, so
    // callers can do several reads and test it once.
    uint32_t u32()
    {
        if (pos + 4 > data.size()) {
            bad = true;
            return 0;
        }
        // The top byte is cast before the shift because a promoted int could not hold a value such
        // as 0x80 shifted left by 24.
        const uint32_t v = data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 |
                           static_cast<uint32_t>(data[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    uint32_t u16()
    {
        if (pos + 2 > data.size()) {
            bad = true;
            return 0;
        }
        const uint32_t v = data[pos] | data[pos + 1] << 8;
        pos += 2;
        return v;
    }
    uint32_t u8()
    {
        if (pos + 1 > data.size()) {
            bad = true;
            return 0;
        }
        return data[pos++];
    }
};

struct State {
    uint32_t regs[19];  // D0-D7, A0-A6, USP, SSP, SR, PC
    std::vector<std::pair<uint32_t, uint32_t>> memory;  // (address, word)
};

struct Case {
    std::string name;
    State initial, final;
    uint32_t cycles = 0;
    bool address_error = false;
};

bool read_state(Reader& r, State& s)
{
    const size_t start = r.pos;
    const uint32_t length = r.u32();
    if (r.u32() != 0x01234567u)
        return false;
    for (uint32_t& reg : s.regs)
        reg = r.u32();
    r.u32();  // the two prefetch words; they are also in the memory records
    r.u32();
    const uint32_t n = r.u32();
    s.memory.clear();
    // Testing bad here stops a corrupt count from looping on after the data has run out.
    for (uint32_t i = 0; i < n && !r.bad; ++i) {
        const uint32_t a = r.u32();
        s.memory.emplace_back(a, r.u16());
    }
    // The length counts from its own first byte, so this lands on the next block whatever was left
    // unread.
    r.pos = start + length;
    return !r.bad;
}

bool read_case(Reader& r, Case& c)
{
    const size_t start = r.pos;
    const uint32_t length = r.u32();
    if (r.u32() != 0xabc12367u)
        return false;
    const size_t name_start = r.pos;
    const uint32_t name_length = r.u32();
    if (r.u32() != 0x89abcdefu)
        return false;
    const uint32_t n = r.u32();
    // The name is copied straight from the buffer rather than through the Reader's checks, so its
    // length is tested here first.
    if (r.bad || r.pos + n > r.data.size())
        return false;
    c.name.assign(reinterpret_cast<const char*>(r.data.data() + r.pos), n);
    r.pos = name_start + name_length;
    if (!read_state(r, c.initial) || !read_state(r, c.final))
        return false;
    r.u32();  // bus block length
    if (r.u32() != 0x456789abu)
        return false;
    c.cycles = r.u32();
    const uint32_t records = r.u32();
    c.address_error = false;
    // A record takes 5 bytes when its kind is 0 and 25 otherwise, since five more 32-bit fields
    // follow. The fields are read only to move past them; the kind alone decides whether the case
    // is marked as an address error.
    for (uint32_t i = 0; i < records && !r.bad; ++i) {
        const uint32_t kind = r.u8();
        r.u32();
        if (kind != 0)
            for (int k = 0; k < 5; ++k)
                r.u32();
        if (kind == 4 || kind == 5)
            c.address_error = true;
    }
    r.pos = start + length;
    // The jump above uses a length from the file and can pass the end without setting bad, hence
    // the separate test of pos.
    return !r.bad && r.pos <= r.data.size();
}

const char* const reg_names[19] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "A0", "A1",
                                   "A2", "A3", "A4", "A5", "A6", "USP", "SSP", "SR", "PC"};

// Runs one case; returns an empty string when it passes, else what differs.
std::string run_case(const Case& c)
{
    for (const auto& [a, w] : c.initial.memory) {
        memory[(a & mask24) ^ 1] = static_cast<uint8_t>(w >> 8);
        memory[((a + 1) & mask24) ^ 1] = static_cast<uint8_t>(w);
    }
    written.clear();
    // Reset loads the stack pointer and PC from the vectors at 0 and 4, so it must come before the
    // case's own registers are set.
    m68k_reset();
    m68k_registers regs;
    const uint32_t* in = c.initial.regs;
    for (int i = 0; i < 8; ++i)
        regs.d[i] = in[i];
    for (int i = 0; i < 7; ++i)
        regs.a[i] = in[8 + i];
    regs.usp = in[15];
    regs.ssp = in[16];
    regs.sr = static_cast<uint16_t>(in[17]);
    // The data's PC is 4 past the instruction to run: 0xc04 in the file means execution starts at
    // 0xc00.
    regs.pc = in[18] - 4;
    m68k_set_registers(&regs);

    // A budget of 0 still runs one instruction, then stops before the next.
    m68k_execute(0);
    const int32_t cycles = m68k_elapsed_cycles();

    m68k_get_registers(&regs);
    uint32_t got[19];
    for (int i = 0; i < 8; ++i)
        got[i] = regs.d[i];
    for (int i = 0; i < 7; ++i)
        got[8 + i] = regs.a[i];
    got[15] = regs.usp;
    got[16] = regs.ssp;
    got[17] = regs.sr;
    // The data's PC is the address of the next prefetch, 4 past the next
    // instruction; STOP stops without prefetching, so there it is the PC itself.
    got[18] = m68k_stopped() ? regs.pc : regs.pc + 4;

    std::string diff;
    char buf[160];
    for (int i = 0; i < 19; ++i) {
        if (got[i] != c.final.regs[i]) {
            std::snprintf(buf, sizeof buf, " %s=%08x (want %08x)", reg_names[i], got[i], c.final.regs[i]);
            diff += buf;
        }
    }
    for (const auto& [a, w] : c.final.memory) {
        if (word_at(a) != w) {
            std::snprintf(buf, sizeof buf, " [%06x]=%04x (want %04x)", a, word_at(a), w);
            diff += buf;
        }
    }
    // Catches stray writes, which the comparison above cannot see. Each written byte is rounded
    // down to its word, so 0x1001 is covered by a record for 0x1000; the first address without a
    // record ends the search.
    for (uint32_t a : written) {
        bool listed = false;
        for (const auto& rec : c.final.memory)
            if ((a & ~1u) == rec.first)
                listed = true;
        if (!listed) {
            std::snprintf(buf, sizeof buf, " wrote [%06x] not in the final state", a);
            diff += buf;
            break;
        }
    }
    if (static_cast<uint32_t>(cycles) != c.cycles) {
        std::snprintf(buf, sizeof buf, " cycles=%d (want %u)", cycles, c.cycles);
        diff += buf;
    }

    // Clean the memory for the next case.
    for (const auto& rec : c.initial.memory) {
        memory[(rec.first & mask24) ^ 1] = 0;
        memory[((rec.first + 1) & mask24) ^ 1] = 0;
    }
    for (uint32_t a : written)
        memory[a ^ 1] = 0;
    return diff;
}

}  // namespace

FileResult run_file(const std::string& path)
{
    set_up_core();
    FileResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return result;
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{data};
    if (r.u32() != 0x1a3f5d71u)
        return result;
    const uint32_t count = r.u32();
    // One Case is reused throughout; read_state empties its memory lists and read_case resets the
    // address-error flag, so nothing carries over.
    Case c;
    for (uint32_t i = 0; i < count; ++i) {
        // A malformed case ends the file with loaded still false, though the counts so far remain
        // in the result.
        if (!read_case(r, c))
            return result;
        if (c.address_error) {
            ++result.skipped;
            continue;
        }
        const std::string diff = run_case(c);
        if (diff.empty()) {
            ++result.passed;
        } else {
            ++result.failed;
            result.failures.push_back(c.name + ":" + diff);
        }
    }
    result.loaded = true;
    return result;
}

}  // namespace vectors
