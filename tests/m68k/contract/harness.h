// Test bench for the core's control contract: the program of contract.s in a
// small memory model, six handlers that log every access, and a fetch map the
// tests may change.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "m68k/m68k.h"

namespace contract {

// Memory of the model: the program image from 0, RAM at 0x10000-0x1ffff.
constexpr uint32_t memory_size = 0x20000;
constexpr uint32_t ram_base = 0x10000;
constexpr uint32_t log_base = 0x18000;
constexpr uint32_t stack_top = 0x1f000;
constexpr uint32_t user_stack_top = 0x1e000;
constexpr uint32_t far_address = 0x100000;  // fetchable by no map of these tests

// The entry table at 0x400 of contract.s, in its order.
enum class entry : uint32_t {
    start, spin, stop_entry, after_stop, after_stop2,
    irq1, irq2, irq3, irq4, irq5, irq6, irq7,
    vec2, vec64, vec255,
    data_entry, pc_word, data_return,
    halt_jmp, halt_jsr, halt_rts, halt_rte, halt_trap,
    mark, jump_high, nops, nops_end,
    far_rts, far_rte, trace,
    len1, len2, len3, len4, len5, len_end, jmp_a0,
};

struct access {
    bool write;
    int width;  // bytes: 1, 2 or 4
    uint32_t address;
    uint32_t value;  // for writes, the bits that count for the width
    bool operator==(const access&) const = default;
};
std::ostream& operator<<(std::ostream& out, const access& a);

access read(int width, uint32_t address, uint32_t value);
access write(int width, uint32_t address, uint32_t value);

// Every handler call since the last clear, in call order.
extern std::vector<access> accesses;

// Record 0 covers the image; tests may rewrite the records before use.
extern m68k_fetch_region fetch_map[4];

class Core : public ::testing::Test {
  protected:
    void SetUp() override;

    uint32_t at(entry e) const;
    uint32_t image_size() const;
    m68k_registers registers() const;
    // Puts the CPU at `e` with `sr`, A5 at the log and A7 at the stack top.
    void enter(entry e, uint16_t sr);
    void enter_at(uint32_t pc, uint16_t sr);
    // The bytes that the handlers appended to the order log so far.
    std::vector<uint8_t> order_log() const;
    // Memory of the model as the 68000 sees it.
    static uint8_t byte_at(uint32_t address);
    static uint32_t long_at(uint32_t address);
    static void set_long(uint32_t address, uint32_t value);
    // Points record 0 at the image again with first..last.
    void map_image(uint32_t first, uint32_t last);
};

}  // namespace contract
