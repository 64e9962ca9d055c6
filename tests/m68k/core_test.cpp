// Behaviour that the single-instruction vectors cannot show: the trace
// exception, which the data set never raises, and instructions whose words
// straddle two fetch regions or run off the end of the fetch map.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "m68k.h"

namespace {

// 64 KB of memory in the board's order: the 68000 byte at a lies at host
// offset a XOR 1, so the fetch map reads words straight from it.
constexpr uint32_t memory_size = 0x10000;
uint8_t memory[memory_size];
int data_accesses;

uint32_t byte_at(uint32_t a) { return a < memory_size ? memory[a ^ 1] : 0xff; }
void set_byte(uint32_t a, uint32_t v)
{
    if (a < memory_size)
        memory[a ^ 1] = static_cast<uint8_t>(v);
}
uint32_t read_byte(uint32_t a) { ++data_accesses; return byte_at(a); }
uint32_t read_word(uint32_t a) { ++data_accesses; return byte_at(a) << 8 | byte_at(a + 1); }
uint32_t read_long(uint32_t a)
{
    ++data_accesses;
    return byte_at(a) << 24 | byte_at(a + 1) << 16 | byte_at(a + 2) << 8 | byte_at(a + 3);
}
void write_byte(uint32_t a, uint32_t v) { ++data_accesses; set_byte(a, v); }
void write_word(uint32_t a, uint32_t v)
{
    ++data_accesses;
    set_byte(a, v >> 8);
    set_byte(a + 1, v);
}
void write_long(uint32_t a, uint32_t v)
{
    ++data_accesses;
    for (int i = 0; i < 4; ++i)
        set_byte(a + i, v >> (24 - 8 * i));
}

void put_words(uint32_t a, std::initializer_list<uint16_t> words)
{
    for (uint16_t w : words) {
        set_byte(a, w >> 8);
        set_byte(a + 1, w);
        a += 2;
    }
}
void put_long(uint32_t a, uint32_t v) { put_words(a, {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v)}); }
uint32_t word_at(uint32_t a) { return byte_at(a) << 8 | byte_at(a + 1); }
uint32_t long_at(uint32_t a) { return word_at(a) << 16 | word_at(a + 2); }

constexpr uint32_t code = 0x1000;
constexpr uint32_t trace_handler = 0x2000;
constexpr uint32_t trap_handler = 0x2100;
constexpr uint32_t stack_top = 0x8000;

m68k_fetch_region fetch_map[4];

class CoreTest : public testing::Test {
  protected:
    void SetUp() override
    {
        std::memset(memory, 0, sizeof memory);
        put_long(0, stack_top);
        put_long(4, code);
        put_long(9 * 4, trace_handler);   // trace
        put_long(32 * 4, trap_handler);   // TRAP #0
        put_long(4 * 4, 0x3000);          // illegal instruction
        fetch_map[0] = {0, memory_size - 1, reinterpret_cast<intptr_t>(memory)};
        fetch_map[1] = {0xffffffffu, 0, 0};
        m68k_init();
        m68k_set_fetch(fetch_map);
        m68k_set_read_byte(read_byte);
        m68k_set_read_word(read_word);
        m68k_set_read_long(read_long);
        m68k_set_write_byte(write_byte);
        m68k_set_write_word(write_word);
        m68k_set_write_long(write_long);
        ASSERT_EQ(m68k_reset(), 0);
        data_accesses = 0;
    }

    static m68k_registers registers()
    {
        m68k_registers r;
        m68k_get_registers(&r);
        return r;
    }
    static void set_sr(uint16_t sr)
    {
        m68k_registers r = registers();
        r.sr = sr;
        m68k_set_registers(&r);
    }
};

// With T set, each instruction is followed by a trace exception (34 cycles,
// vector 9) that stacks the SR with T and the address of the next instruction.
// It is taken before the next instruction starts, so a run of one instruction
// leaves it waiting for the next run.
TEST_F(CoreTest, TraceFollowsEachInstruction)
{
    put_words(code, {0x4e71, 0x4e71});  // NOP; NOP
    put_words(trace_handler, {0x4e71});
    set_sr(0xa700);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), 4);
    EXPECT_EQ(registers().pc, code + 2);
    ASSERT_EQ(m68k_execute(0), 0);  // the trace exception, then the handler's NOP
    EXPECT_EQ(m68k_elapsed_cycles(), 34 + 4);
    const m68k_registers r = registers();
    EXPECT_EQ(r.pc, trace_handler + 2);
    EXPECT_EQ(r.sr, 0x2700);
    EXPECT_EQ(r.ssp, stack_top - 6);
    EXPECT_EQ(word_at(stack_top - 6), 0xa700u);
    EXPECT_EQ(long_at(stack_top - 4), code + 2);
}

// The trace exception counts with the traced instruction: when it takes the
// count below zero, the run ends before the handler's first instruction.
TEST_F(CoreTest, TraceExceptionEndsTheRunWhenItUsesUpTheBudget)
{
    put_words(code, {0x4e71, 0x4e71});  // NOP; NOP
    put_words(trace_handler, {0x4e71});
    set_sr(0xa700);
    ASSERT_EQ(m68k_execute(37), 0);  // NOP leaves 33, the trace takes it to -1
    EXPECT_EQ(m68k_elapsed_cycles(), 4 + 34);
    EXPECT_EQ(registers().pc, trace_handler);
}

// A TRAP under trace: the trap's exception comes first, then the trace
// exception, whose stacked PC is the trap handler's address.
TEST_F(CoreTest, TraceAfterTrapStacksTheTrapHandler)
{
    put_words(code, {0x4e40});  // TRAP #0
    set_sr(0xa700);
    ASSERT_EQ(m68k_execute(40), 0);  // TRAP 34, then the trace 34 before the next instruction
    const m68k_registers r = registers();
    EXPECT_EQ(r.ssp, stack_top - 12);
    EXPECT_EQ(long_at(stack_top - 4), code + 2);        // TRAP frame: next instruction
    EXPECT_EQ(word_at(stack_top - 6), 0xa700u);
    EXPECT_EQ(long_at(stack_top - 10), trap_handler);   // trace frame
    EXPECT_EQ(word_at(stack_top - 12), 0x2700u);
}

// An instruction that is not carried out (here an illegal one) is not traced.
TEST_F(CoreTest, IllegalInstructionIsNotTraced)
{
    put_words(code, {0x4afc});  // ILLEGAL
    put_words(0x3000, {0x4e71});
    set_sr(0xa700);
    ASSERT_EQ(m68k_execute(0), 0);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(m68k_elapsed_cycles(), 4) << "only the handler's NOP ran";
    EXPECT_EQ(registers().ssp, stack_top - 6);
}

// Clearing T (here by MOVE to SR) still traces that instruction; setting it
// traces from the next one on.
TEST_F(CoreTest, TraceUsesTheTBitAtTheStartOfTheInstruction)
{
    put_words(code, {0x46fc, 0x2700, 0x4e71});  // MOVE #$2700,SR; NOP
    put_words(trace_handler, {0x4e71});
    set_sr(0xa700);
    ASSERT_EQ(m68k_execute(0), 0);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(registers().pc, trace_handler + 2);

    SetUp();
    put_words(code, {0x46fc, 0xa700, 0x4e71, 0x4e71});  // MOVE #$a700,SR; NOP; NOP
    put_words(trace_handler, {0x4e71});
    ASSERT_EQ(m68k_execute(0), 0);
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(registers().pc, code + 6) << "the instruction that set T is not traced";
    ASSERT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(registers().pc, trace_handler + 2);
}

// MOVE.L #$12345678,D0 whose words lie in two regions with different host
// offsets: every word is read through its own region.
TEST_F(CoreTest, InstructionStraddlingTwoRegions)
{
    static uint8_t other[0x100];
    std::memset(other, 0, sizeof other);
    put_words(0x10fa, {0x4e71, 0x203c, 0x1234});  // NOP; MOVE.L #imm,D0 (first half)
    // 0x1100-0x11ff come from `other`: the immediate's low word, then a NOP.
    other[0] = 0x78;  // the word 0x5678, little-endian at host address offset + a
    other[1] = 0x56;
    other[2] = 0x71;
    other[3] = 0x4e;
    fetch_map[0] = {0x1100, 0x11ff, reinterpret_cast<intptr_t>(other) - 0x1100};
    fetch_map[1] = {0, memory_size - 1, reinterpret_cast<intptr_t>(memory)};
    fetch_map[2] = {0xffffffffu, 0, 0};
    m68k_registers r = registers();
    r.pc = 0x10fa;
    m68k_set_registers(&r);
    ASSERT_EQ(m68k_execute(4 + 12 + 1), 0);
    r = registers();
    EXPECT_EQ(r.d[0], 0x12345678u);
    EXPECT_EQ(r.pc, 0x1104u);
    EXPECT_EQ(m68k_elapsed_cycles(), 4 + 12 + 4);
}

// MOVE.L D0,(xxx).L at the end of the map with its last extension word
// outside it: nothing of the instruction is carried out, the CPU halts at
// its address, and no handler is called.
TEST_F(CoreTest, InstructionRunningOffTheMapHalts)
{
    constexpr uint32_t last = 0x1fff;
    fetch_map[0] = {0, last, reinterpret_cast<intptr_t>(memory)};
    put_words(0x1ffc, {0x23c0, 0x0000});  // MOVE.L D0,$4000.l: its last word lies at 0x2000
    m68k_registers r = registers();
    r.pc = 0x1ffc;
    m68k_set_registers(&r);
    EXPECT_EQ(m68k_execute(100), 1);
    EXPECT_EQ(m68k_elapsed_cycles(), 0);
    EXPECT_EQ(registers().pc, 0x1ffcu);
    EXPECT_EQ(data_accesses, 0);
    EXPECT_EQ(m68k_halted(), 1);
    EXPECT_EQ(m68k_execute(100), 1);
}

// The same instruction one word earlier fits and runs.
TEST_F(CoreTest, InstructionEndingOnTheMapsLastWordRuns)
{
    fetch_map[0] = {0, 0x1fff, reinterpret_cast<intptr_t>(memory)};
    put_words(0x1ff8, {0x23c0, 0x0000, 0x4000});  // MOVE.L D0,$4000.l
    put_words(0x1ffe, {0x4e71});
    m68k_registers r = registers();
    r.pc = 0x1ff8;
    r.d[0] = 0xcafef00d;
    m68k_set_registers(&r);
    EXPECT_EQ(m68k_execute(0), 0);
    EXPECT_EQ(long_at(0x4000), 0xcafef00du);
    EXPECT_EQ(m68k_elapsed_cycles(), 20);
}

}  // namespace
