// What the vectors cannot show: which opcode slots are illegal, and that the
// instruction lengths the run loop checks against the fetch map are the
// lengths that the handlers actually fetch.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "m68k.h"
#include "ops.h"

namespace {

constexpr int illegal_slots = 11529;

int illegal_count(uint32_t first, uint32_t last)
{
    int n = 0;
    for (uint32_t op = first; op <= last; ++op)
        n += m68k::is_illegal_slot(op);
    return n;
}

TEST(DecodeTable, IllegalSlots)
{
    m68k_init();
    // Line A (0xAxxx) and line F (0xFxxx) have their own exceptions; lines 1-3
    // (MOVE), 6 (branches) and 0xD (ADD) have no illegal slot on the 68000 apart
    // from what the move and add encodings exclude.
    EXPECT_EQ(illegal_count(0xa000, 0xafff), 0);
    EXPECT_EQ(illegal_count(0xf000, 0xffff), 0);
    EXPECT_EQ(illegal_count(0x6000, 0x6fff), 0);
    EXPECT_EQ(illegal_count(0x7000, 0x7fff), 0x800);  // MOVEQ with bit 8 set
    // The count agrees with a classifier written separately from the
    // manual's encoding tables.
    EXPECT_EQ(illegal_count(0x0000, 0xffff), illegal_slots);
}

TEST(DecodeTable, KnownIllegalAndLegalOpcodes)
{
    m68k_init();
    struct Case {
        uint16_t opcode;
        bool illegal;
        const char* what;
    };
    const Case cases[] = {
        {0x4afc, true, "ILLEGAL"},
        {0x4e74, true, "RTD (68010)"},
        {0x4e7a, true, "MOVEC (68010)"},
        {0x49c0, true, "EXTB.L (68020)"},
        {0x4100, true, "CHK.L (68020)"},
        {0x4c00, true, "MULL (68020)"},
        {0x06c0, true, "RTM (68020)"},
        {0x4848, true, "BKPT (68010)"},
        {0x1008, true, "MOVE.B An,Dn"},
        {0x1040, true, "MOVEA.B"},
        {0x5008, true, "ADDQ.B #8,An"},
        {0x4a3c, true, "TST.B #imm (68020)"},
        {0x0c3a, true, "CMPI.B #imm,(d16,PC) (68020)"},
        {0x44c8, true, "MOVE An,CCR"},
        {0xe8c0, true, "bit field (68020)"},
        {0x4e71, false, "NOP"},
        {0x4afa, true, "TAS (d16,PC)"},
        {0x4e72, false, "STOP"},
        {0x013c, false, "BTST Dn,#imm"},
        {0x083a, false, "BTST #n,(d16,PC)"},
        {0x0108, false, "MOVEP.W (d16,A0),D0"},
        {0x4e75, false, "RTS"},
        {0xc188, false, "EXG D0,A0"},
        {0x4840, false, "SWAP D0"},
        {0x48a7, false, "MOVEM.W list,-(A7)"},
        {0x4cdf, false, "MOVEM.L (A7)+,list"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m68k::is_illegal_slot(c.opcode), c.illegal) << c.what;
}

// Data accesses of the length check go nowhere.
uint32_t read_zero(uint32_t) { return 0; }
void write_none(uint32_t, uint32_t) {}

// Every legal opcode, run with zero extension words in a fetch region that
// ends with the instruction's last word, must fetch exactly its table length:
// a shorter table entry would read past the region, a longer one would halt
// the CPU on an instruction that fits.
TEST(DecodeTable, InstructionLengthsMatchTheFetches)
{
    m68k_init();
    m68k_set_read_byte(read_zero);
    m68k_set_read_word(read_zero);
    m68k_set_read_long(read_zero);
    m68k_set_write_byte(write_none);
    m68k_set_write_word(write_none);
    m68k_set_write_long(write_none);
    constexpr uint32_t start = 0x1000;
    std::vector<uint8_t> words(32, 0);
    m68k_fetch_region map[2] = {};
    int checked = 0;
    for (uint32_t op = 0; op < 65536; ++op) {
        if (m68k::is_illegal_slot(op) || (op >> 12) == 0xa || (op >> 12) == 0xf)
            continue;
        const uint32_t n = m68k::instruction_words[op];
        ASSERT_GE(n, 1u);
        ASSERT_LE(n, 5u);
        std::fill(words.begin(), words.end(), 0);
        words[0] = static_cast<uint8_t>(op);
        words[1] = static_cast<uint8_t>(op >> 8);
        if (op == 0x4e72) {  // STOP #0x2700 keeps the CPU in supervisor mode
            words[2] = 0x00;
            words[3] = 0x27;
        }
        map[0] = {start, start + 2 * n - 1, reinterpret_cast<intptr_t>(words.data()) - static_cast<intptr_t>(start)};
        map[1] = {0xffffffffu, 0, 0};
        m68k_set_fetch(map);
        m68k_registers regs{};
        regs.sr = 0x2700;
        regs.ssp = 0x8000;
        regs.usp = 0x9000;
        regs.pc = start;
        m68k_set_registers(&regs);
        m68k::cpu.halted = false;
        m68k::cpu.pending = 0;
        m68k::cpu.ip = nullptr;
        m68k_execute(0);
        ASSERT_EQ(m68k::cpu.ip, words.data() + 2 * n) << "opcode " << std::hex << op;
        ++checked;
    }
    EXPECT_EQ(checked, 65536 - illegal_slots - 2 * 4096);
}

}  // namespace
