// The 68000's memory map, as one table of accesses run in order against
// program images of 0x40000 and 0x20000 bytes. Every buffer has its exact
// size, so an access past an end fails under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "k054539/k054539.h"
#include "romset/romset.h"
#include "support.h"

namespace {

// The r and w kinds name an access and its width in bits, made through the board's read and write
// functions. A probe row calls a function of its own instead and looks at state without a bus
// access, such as the host byte a write landed in or how often a hook ran.
enum class op { r8, r16, r32, w8, w16, w32, probe };

// One step of the script. Read and probe rows compare a result with value; write rows check
// nothing themselves, so their effect shows only in later rows. Some written values are wider than
// the access on purpose: 0x1ab written as a byte must leave 0xab in RAM and its neighbour at 0.
struct access {
    uint32_t image;  // program_rom_size the row is for; 0 for both images
    op kind;
    // Probe rows use it only in the failure text, where it shows as 0.
    uint32_t address;
    uint32_t value;  // the value written, or the result expected
    // Null except in probe rows. A plain function pointer accepts only lambdas without captures,
    // which is why the probes reach the test's memories through the global mem.
    uint32_t (*probe)();
    const char* what;
};

// Two sizes show that the end of the image follows program_rom_size: a long at 0x03fffe still
// finds one word in the big image and reads 0xffffffff with the small one.
constexpr uint32_t big = 0x40000;
constexpr uint32_t small = 0x20000;

// Host byte o of the test image: no two neighbours are equal, and none is 0xff.
uint32_t img(uint32_t o) { return (o * 37 + (o >> 8) * 11) % 251; }
// The 68000 word at an even address o, low byte first in host order: img(0) is 0 and img(1) is 37,
// so word 0 is 0x2500. An odd o gives the host bytes at o and o + 1, as the first half of an odd
// long expects. Keep o + 1 inside the image, because img knows no end and would not give the 0xff
// read there; the rows for the odd last word spell out 0xff00 | img(last) instead.
uint32_t img_word(uint32_t o) { return img(o) | img(o + 1) << 8; }

// Not owned: it points at the memories on the test's stack while the rows run. The helpers below
// dereference it without a check, so they work only during that time.
board_memories* mem = nullptr;

// Checks the image against the formula that filled it, so no second copy is needed. It runs after
// the rows that write to the image and again as the last row, which also catches a stray write
// from the rows between, such as the long at 0xfffffe wrapping round to address 0.
uint32_t image_intact()
{
    for (size_t o = 0; o < mem->program.size(); o++)
        if (mem->program[o] != img(static_cast<uint32_t>(o)))
            return 0;
    return 1;
}
// Takes a host offset, not a 68000 address, and so shows the byte lanes directly: address 0x100003
// is offset 3 ^ 1 = 2. An offset past the end throws from at().
uint32_t ram(uint32_t host_offset) { return mem->ram.at(host_offset); }
uint32_t latch(int n) { return mem->latch.at(n); }
// A register's number is half its offset from 0x200000: 0x200428 gives 0x428 / 2 = 0x214 in chip
// 0, and 0x200429 the same register in chip 1. Looking at the record does not move a RAM window
// on, as a bus read of 0x20045a does.
uint32_t chip_reg(int chip, int reg) { return k054539_chips[chip].regs[reg]; }

std::vector<access> map_table()
{
    const op r8 = op::r8, r16 = op::r16, r32 = op::r32;
    const op w8 = op::w8, w16 = op::w16, w32 = op::w32, probe = op::probe;
    // Rows depend on the ones before them, so insert or reorder with care. The long read at
    // 0x103ffd expects 0xfe00ff78: the long write at 0x103ffe left 0xfe at host offset 0x3ffe, the
    // odd word write at 0x103fff then replaced 0xca at 0x3fff with 0x78, offset 0x3ffd is still 0,
    // and the byte past the end reads 0xff. The chip windows keep a position too: writing 0x80 to
    // the select register takes it back to byte 0, and a window access moves it on by one.
    return {
        // Program image: host order, bounds at the image size, read-only.
        {0, r8, 0x000000, img(1), nullptr, "high byte of the first word at host offset 1"},
        {0, r8, 0x000001, img(0), nullptr, "low byte at host offset 0"},
        {0, r16, 0x000000, img_word(0), nullptr, "first word"},
        {0, r32, 0x000000, img_word(0) << 16 | img_word(2), nullptr, "first long"},
        {0, r16, 0x000001, img(1) | img(2) << 8, nullptr, "odd word: bytes at a - 1 and a + 2"},
        {big, r8, 0x03ffff, img(0x3fffe), nullptr, "last image byte"},
        {big, r8, 0x040000, 0xff, nullptr, "first byte beyond the image"},
        {big, r16, 0x03fffe, img_word(0x3fffe), nullptr, "last image word"},
        {big, r16, 0x040000, 0xffff, nullptr, "first word beyond the image"},
        {big, r32, 0x03fffe, img_word(0x3fffe) << 16 | 0xffff, nullptr, "long straddling the end"},
        {big, r16, 0x03ffff, 0xff00 | img(0x3ffff), nullptr, "odd last word: the byte beyond reads 0xff"},
        {big, r32, 0x03fffd, img_word(0x3fffd) << 16 | 0xff00 | img(0x3ffff), nullptr, "odd long ending at the last word"},
        {small, r8, 0x01ffff, img(0x1fffe), nullptr, "last image byte"},
        {small, r8, 0x020000, 0xff, nullptr, "first byte beyond the image"},
        {small, r16, 0x01fffe, img_word(0x1fffe), nullptr, "last image word"},
        {small, r16, 0x01ffff, 0xff00 | img(0x1ffff), nullptr, "odd last word: the byte beyond reads 0xff"},
        {small, r32, 0x03fffe, 0xffffffff, nullptr, "both halves beyond the image"},
        {0, w8, 0x000001, 0x55, nullptr, "byte write to the image"},
        {0, w16, 0x000000, 0xaaaa, nullptr, "word write to the image"},
        {0, w32, 0x000000, 0x12345678, nullptr, "long write to the image"},
        {big, w16, 0x03ffff, 0x1234, nullptr, "odd last word write"},
        {small, w16, 0x01ffff, 0x1234, nullptr, "odd last word write"},
        {0, probe, 0, 1, image_intact, "no write changes the image"},
        {0, r16, 0x0ffffe, 0xffff, nullptr, "end of region 0"},
        {0, r32, 0x0ffffe, 0xffff0000, nullptr, "long from region 0 into zeroed work RAM"},

        // Work RAM: byte lanes, bounds, no mirror.
        {0, w16, 0x100000, 0xff1234, nullptr, "word write, upper value bits ignored"},
        {0, probe, 0, 0x34, [] { return ram(0); }, "bits 0-7 at host offset 0"},
        {0, probe, 0, 0x12, [] { return ram(1); }, "bits 8-15 at host offset 1"},
        {0, r8, 0x100000, 0x12, nullptr, "even byte is the high lane"},
        {0, r8, 0x100001, 0x34, nullptr, "odd byte is the low lane"},
        {0, r32, 0x0ffffe, 0xffff1234, nullptr, "long from region 0 into work RAM"},
        {0, w8, 0x100003, 0x1ab, nullptr, "byte write, upper value bits ignored"},
        {0, probe, 0, 0xab, [] { return ram(2); }, "odd byte at host offset 2"},
        {0, probe, 0, 0x00, [] { return ram(3); }, "its neighbour unchanged"},
        {0, r16, 0x100001, 0x12 | 0xab << 8, nullptr, "odd word: bytes at a - 1 and a + 2"},
        {0, w32, 0x100004, 0xdeadbeef, nullptr, "long write"},
        {0, r16, 0x100004, 0xdead, nullptr, "bits 16-31 at a"},
        {0, r16, 0x100006, 0xbeef, nullptr, "bits 0-15 at a + 2"},
        {0, r8, 0x100004, 0xde, nullptr, "68000 byte order, byte 0"},
        {0, r8, 0x100005, 0xad, nullptr, "68000 byte order, byte 1"},
        {0, r8, 0x100006, 0xbe, nullptr, "68000 byte order, byte 2"},
        {0, r8, 0x100007, 0xef, nullptr, "68000 byte order, byte 3"},
        {0, r32, 0x100004, 0xdeadbeef, nullptr, "long read back"},
        {0, w32, 0x103ffe, 0xcafef00d, nullptr, "long write over the end of work RAM"},
        {0, r16, 0x103ffe, 0xcafe, nullptr, "its first half landed"},
        {0, r32, 0x103ffe, 0xcafeffff, nullptr, "its second half was unmapped"},
        {0, r8, 0x104000, 0xff, nullptr, "no byte beyond work RAM"},
        {0, r16, 0x104000, 0xffff, nullptr, "no word beyond work RAM"},
        {0, w8, 0x104000, 0x77, nullptr, "byte write beyond work RAM"},
        {0, r8, 0x100000, 0x12, nullptr, "no mirror at 0x104000"},
        {0, w16, 0x103fff, 0x5678, nullptr, "odd last word write"},
        {0, probe, 0, 0x78, [] { return ram(0x3fff); }, "its low byte at host offset 0x3fff"},
        {0, r16, 0x103fff, 0xff78, nullptr, "odd last word read: the byte beyond reads 0xff"},
        {0, r8, 0x103ffe, 0x78, nullptr, "the 68000 byte at a - 1"},
        {0, r32, 0x103ffd, 0xfe00ff78, nullptr, "odd long ending at the last word"},

        // Chips: chip 0 on even addresses, chip 1 on odd, words reach both.
        {0, w16, 0x200428, 0x0102, nullptr, "word write of key on"},
        {0, probe, 0, 0x01, [] { return chip_reg(0, 0x214); }, "high byte to chip 0"},
        {0, probe, 0, 0x02, [] { return chip_reg(1, 0x214); }, "low byte to chip 1"},
        {0, w8, 0x200428, 0x104, nullptr, "byte write at the even address"},
        {0, probe, 0, 0x04, [] { return chip_reg(0, 0x214); }, "reaches chip 0"},
        {0, probe, 0, 0x02, [] { return chip_reg(1, 0x214); }, "and not chip 1"},
        {0, w8, 0x200429, 0x08, nullptr, "byte write at the odd address"},
        {0, r16, 0x200428, 0x0408, nullptr, "word read of both registers"},
        {0, w32, 0x200000, 0x11223344, nullptr, "long write: register r, then r + 1"},
        {0, probe, 0, 0x11, [] { return chip_reg(0, 0); }, "chip 0 register 0"},
        {0, probe, 0, 0x22, [] { return chip_reg(1, 0); }, "chip 1 register 0"},
        {0, probe, 0, 0x33, [] { return chip_reg(0, 1); }, "chip 0 register 1"},
        {0, probe, 0, 0x44, [] { return chip_reg(1, 1); }, "chip 1 register 1"},
        {0, r32, 0x200000, 0x11223344, nullptr, "long read of both chips"},
        {0, w16, 0x20045c, 0x8080, nullptr, "both windows select their RAM"},
        {0, w8, 0x20045a, 0x11, nullptr, "chip 0 window byte 0"},
        {0, w8, 0x20045a, 0x22, nullptr, "chip 0 window byte 1"},
        {0, w8, 0x20045b, 0x33, nullptr, "chip 1 window byte 0"},
        {0, w8, 0x20045b, 0x44, nullptr, "chip 1 window byte 1"},
        {0, w16, 0x20045c, 0x8080, nullptr, "reselect: both windows back at byte 0"},
        {0, w16, 0x20045e, 0x1010, nullptr, "window reads on in both chips"},
        {0, r16, 0x20045a, 0x1133, nullptr, "word read takes byte 0 of both windows"},
        {0, r16, 0x20045a, 0x2244, nullptr, "and moved both windows on"},
        {0, w16, 0x20045c, 0x8080, nullptr, "reselect"},
        {0, r32, 0x20045a, 0x11338080, nullptr, "long: windows, then the select registers"},
        {0, r8, 0x20045b, 0x44, nullptr, "chip 1's window moved once"},
        {0, r8, 0x20045f, 0x10, nullptr, "last chip address: chip 1 register 0x22f"},
        {0, r8, 0x200460, 0xff, nullptr, "first address beyond the chips"},
        {0, r16, 0x200460, 0xffff, nullptr, "word beyond the chips"},
        {0, r32, 0x20045e, 0x1010ffff, nullptr, "long straddling the end of the chips"},
        {0, w8, 0x200460, 0x01, nullptr, "write beyond the chips"},
        {0, probe, 0, 0x10, [] { return chip_reg(0, 0x22f) | chip_reg(1, 0x22f); }, "changes no register 0x22f"},

        // Latch: odd addresses, byte accesses only; the hook on 0x400011 reads.
        {0, w8, 0x400001, 0x1ff, nullptr, "byte write, upper value bits ignored"},
        {0, probe, 0, 0xff, [] { return latch(0); }, "register 0"},
        {0, w8, 0x40001f, 0x5f, nullptr, "register 15"},
        {0, w8, 0x400011, 0x08, nullptr, "register 8"},
        {0, w8, 0x400013, 0x09, nullptr, "register 9"},
        {0, probe, 0, 0, [] { return static_cast<uint32_t>(latch_hook_calls); }, "writes call no hook"},
        {0, r8, 0x400011, 0x08, nullptr, "register 8"},
        {0, probe, 0, 1, [] { return static_cast<uint32_t>(latch_hook_calls); }, "called the hook once"},
        {0, r8, 0x400013, 0x09, nullptr, "register 9"},
        {0, r8, 0x40001f, 0x5f, nullptr, "register 15"},
        {0, r16, 0x400010, 0xffff, nullptr, "no word access"},
        {0, r32, 0x400010, 0xffffffff, nullptr, "no long access"},
        {0, r8, 0x400010, 0xff, nullptr, "even address"},
        {0, r8, 0x400021, 0xff, nullptr, "beyond register 15"},
        {0, probe, 0, 1, [] { return static_cast<uint32_t>(latch_hook_calls); }, "only that read called the hook"},
        {0, w8, 0x400010, 0xee, nullptr, "even address write"},
        {0, w8, 0x400021, 0xee, nullptr, "write beyond register 15"},
        {0, w16, 0x400010, 0xeeee, nullptr, "word write"},
        {0, w32, 0x400010, 0xeeeeeeee, nullptr, "long write"},
        {0, probe, 0, 1,
         [] {
             // Register n sits at 0x400001 + 2n, so the four accepted writes land in 0, 8, 9 and
             // 15; the others keep the zeros the latch was created with. Comparing all 16 bytes
             // also shows an ignored write that reached an unexpected register.
             static const uint8_t expected[16] = {0xff, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x09, 0, 0, 0, 0, 0, 0x5f};
             return static_cast<uint32_t>(std::memcmp(mem->latch.data(), expected, 16) == 0);
         },
         "the ignored writes left the latch alone"},

        // Host port: byte accesses at 0x300001 and 0x500001 only. In mode 0
        // a data write counts, a read of either register clears the count.
        {0, w8, 0x500001, 0x100, nullptr, "command 0, upper value bits ignored"},
        {0, w8, 0x300001, 0x12, nullptr, "data write"},
        {0, probe, 0, 1, [] { return static_cast<uint32_t>(host_access_count); }, "counted"},
        {0, w16, 0x300000, 0x1234, nullptr, "word write to data"},
        {0, w32, 0x300000, 0x12345678, nullptr, "long write to data"},
        {0, w8, 0x300003, 0x12, nullptr, "byte write beside data"},
        {0, w8, 0x300000, 0x12, nullptr, "byte write at the even data address"},
        {0, r16, 0x300000, 0xffff, nullptr, "word read of data"},
        {0, r32, 0x300000, 0xffffffff, nullptr, "long read of data"},
        {0, r8, 0x300000, 0xff, nullptr, "byte read beside data"},
        {0, r8, 0x300003, 0xff, nullptr, "byte read beside data"},
        {0, r16, 0x500000, 0xffff, nullptr, "word read of status"},
        {0, r32, 0x500000, 0xffffffff, nullptr, "long read of status"},
        {0, r8, 0x500000, 0xff, nullptr, "byte read beside status"},
        {0, w16, 0x500000, 0x00f8, nullptr, "word write of a command"},
        {0, w32, 0x500000, 0x00f800f8, nullptr, "long write of a command"},
        {0, probe, 0, 1, [] { return static_cast<uint32_t>(host_access_count); }, "none of these reached the port"},
        {0, probe, 0, 0, [] { return static_cast<uint32_t>(host_mode); }, "mode still 0"},
        {0, r8, 0x500001, 0x01, nullptr, "status"},
        {0, probe, 0, 0, [] { return static_cast<uint32_t>(host_access_count); }, "cleared the count"},
        {0, w8, 0x300001, 0x12, nullptr, "data write"},
        {0, r8, 0x300001, 0x00, nullptr, "data read"},
        {0, probe, 0, 0, [] { return static_cast<uint32_t>(host_access_count); }, "cleared the count"},
        {0, w8, 0x500001, 0x1f8, nullptr, "command 0xf8"},
        {0, probe, 0, 0xf8, [] { return static_cast<uint32_t>(host_mode); }, "mode 0xf8"},
        {0, w8, 0x300001, 0x5a, nullptr, "upload byte"},
        {0, probe, 0, 0x5a, [] { return static_cast<uint32_t>(host_bytes[0]); }, "stored at position 0"},
        {0, w8, 0x500001, 0x00, nullptr, "command 0"},

        // Regions 6 to 15 and the top of the address space.
        {0, r8, 0x600000, 0xff, nullptr, "region 6"},
        {0, r16, 0xf00000, 0xffff, nullptr, "region 15"},
        {0, r8, 0xffffff, 0xff, nullptr, "last address"},
        {0, r16, 0xffffff, 0xffff, nullptr, "odd word at the last address"},
        {0, r32, 0xfffffc, 0xffffffff, nullptr, "last long"},
        {0, r32, 0xfffffe, 0xffffffff, nullptr, "second half at 0x1000000 is not address 0"},
        {0, w32, 0xfffffe, 0x11223344, nullptr, "long write reaching 0x1000000"},
        {0, w8, 0x7fffff, 0x11, nullptr, "byte write to region 7"},
        {0, probe, 0, 1, image_intact, "the image is still unchanged"},
    };
}

class memory_map : public ::testing::TestWithParam<uint32_t> {};

TEST_P(memory_map, table)
{
    uint32_t size = GetParam();
    // The memories must be installed before reset_chips, which runs the chip init on the sample
    // globals. The sample image is empty here, so sample_rom is null. The destructor clears the
    // globals when the test ends.
    board_memories memories(size, 0);
    // The pattern is indexed by host offset, not by 68000 address, so a byte read has to swap
    // lanes to match it.
    for (uint32_t o = 0; o < size; o++)
        memories.program[o] = static_cast<uint8_t>(img(o));
    mem = &memories;
    reset_chips();
    // The hook count is global to the test program, and the latch rows expect exact totals: 0
    // after the writes, 1 after the read of 0x400011.
    reset_hook_counts();

    int row = 0;
    for (const access& x : map_table()) {
        // Counted before the skip, so the number is the row's place in the whole table, from 1,
        // with both images.
        row++;
        if (x.image != 0 && x.image != size)
            continue;
        char where[128];
        std::snprintf(where, sizeof where, "row %d, address 0x%06x: %s", row, x.address, x.what);
        // Lasts until the end of this pass of the loop, so a failure below names its own row.
        SCOPED_TRACE(where);
        // EXPECT lets the table run on after a mismatch. As later rows build on earlier ones, look
        // at the first failure first; others may only follow from it.
        switch (x.kind) {
        case op::r8: EXPECT_EQ(board_read_byte(x.address), x.value); break;
        case op::r16: EXPECT_EQ(board_read_word(x.address), x.value); break;
        case op::r32: EXPECT_EQ(board_read_long(x.address), x.value); break;
        case op::w8: board_write_byte(x.address, x.value); break;
        case op::w16: board_write_word(x.address, x.value); break;
        case op::w32: board_write_long(x.address, x.value); break;
        case op::probe: EXPECT_EQ(x.probe(), x.value); break;
        }
    }
    mem = nullptr;
}

INSTANTIATE_TEST_SUITE_P(images, memory_map, ::testing::Values(big, small),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // gtest accepts only letters, digits and underscores in these names.
                             return info.param == big ? std::string("image_0x40000") : std::string("image_0x20000");
                         });

}  // namespace
