// Effective addresses. Modes are template parameters so that each handler is
// compiled once per mode; the register number comes from the opcode.
#pragma once
#include <cstdint>

#include "alu.h"
#include "memory.h"
#include "state.h"

namespace m68k {

// Mode numbers: the 3-bit mode field for 0-6, then mode 7 by register field.
enum : int {
    m_dn = 0,       // Dn
    m_an = 1,       // An
    m_ind = 2,      // (An)
    m_postinc = 3,  // (An)+
    m_predec = 4,   // -(An)
    m_disp = 5,     // (d16,An)
    m_index = 6,    // (d8,An,Xn)
    m_absw = 7,     // (xxx).W
    m_absl = 8,     // (xxx).L
    m_pcdisp = 9,   // (d16,PC)
    m_pcindex = 10, // (d8,PC,Xn)
    m_imm = 11,     // #<data>
    mode_count = 12
};

// Sets of modes as bit masks over the mode numbers, as the manual's
// addressing categories.
constexpr uint32_t modes_all = 0xfff;
constexpr uint32_t modes_data = modes_all & ~(1u << m_an);
constexpr uint32_t modes_memory = modes_all & ~3u;
constexpr uint32_t modes_alterable = 0x1ff;
constexpr uint32_t modes_data_alterable = modes_alterable & ~(1u << m_an);
constexpr uint32_t modes_memory_alterable = modes_alterable & ~3u;
constexpr uint32_t modes_control = 1u << m_ind | 1u << m_disp | 1u << m_index | 1u << m_absw |
                                   1u << m_absl | 1u << m_pcdisp | 1u << m_pcindex;
constexpr uint32_t modes_control_alterable = modes_control & modes_alterable;

// Extension words of an operand.
template <int M, int S>
constexpr int ea_words()
{
    if constexpr (M == m_disp || M == m_index || M == m_absw || M == m_pcdisp || M == m_pcindex)
        return 1;
    else if constexpr (M == m_absl)
        return 2;
    else if constexpr (M == m_imm)
        return S == 4 ? 2 : 1;
    else
        return 0;
}

// Effective-address calculation times (clock periods), byte/word and long.
constexpr uint8_t ea_time_bw[mode_count] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
constexpr uint8_t ea_time_l[mode_count] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};

template <int M, int S>
constexpr int ea_time()
{
    return S == 4 ? ea_time_l[M] : ea_time_bw[M];
}

// Address step of (An)+ and -(An): a byte access through A7 keeps the stack word aligned.
template <int S>
M68K_INLINE uint32_t an_step(unsigned reg)
{
    return (S == 1 && reg == 7) ? 2 : S;
}

// (d8,base,Xn) with the brief extension word.
M68K_INLINE uint32_t index_address(uint32_t base)
{
    const uint32_t ext = fetch_word();
    uint32_t idx = cpu.r[(ext >> 12) & 15];
    if (!(ext & 0x800))
        idx = sext16(idx);
    return base + sext8(ext) + idx;
}

// The address of a memory operand, with the side effects of (An)+ and -(An).
template <int M, int S>
M68K_INLINE uint32_t ea_address(unsigned reg)
{
    if constexpr (M == m_ind) {
        return cpu.r[8 + reg];
    } else if constexpr (M == m_postinc) {
        const uint32_t a = cpu.r[8 + reg];
        cpu.r[8 + reg] = a + an_step<S>(reg);
        return a;
    } else if constexpr (M == m_predec) {
        cpu.r[8 + reg] -= an_step<S>(reg);
        return cpu.r[8 + reg];
    } else if constexpr (M == m_disp) {
        return cpu.r[8 + reg] + sext16(fetch_word());
    } else if constexpr (M == m_index) {
        return index_address(cpu.r[8 + reg]);
    } else if constexpr (M == m_absw) {
        return sext16(fetch_word());
    } else if constexpr (M == m_absl) {
        return fetch_long();
    } else if constexpr (M == m_pcdisp) {
        const uint32_t base = pc();
        return base + sext16(fetch_word());
    } else if constexpr (M == m_pcindex) {
        return index_address(pc());
    } else {
        static_assert(M == m_ind, "mode has no address");
        return 0;
    }
}

template <int S>
M68K_INLINE void set_d(unsigned reg, uint32_t v)
{
    if constexpr (S == 4) {
        cpu.r[reg] = v;
    } else {
        uint32_t merged = (cpu.r[reg] & ~size_mask<S>()) | (v & size_mask<S>());
        // Left alone, the compiler turns this merge into a byte or word store.
        // The next whole-register read of Dn then cannot be forwarded from that
        // narrower store and stalls for a dozen host cycles: MOVE.W (An),D0
        // followed by ADDQ.W #1,D0 ran at half speed. The empty asm hides the
        // merge so that the store stays 32 bits wide.
        asm("" : "+r"(merged));
        cpu.r[reg] = merged;
    }
}

// Reads a source operand.
template <int M, int S>
M68K_INLINE uint32_t read_ea(unsigned reg)
{
    if constexpr (M == m_dn)
        return cpu.r[reg] & size_mask<S>();
    else if constexpr (M == m_an)
        return cpu.r[8 + reg] & size_mask<S>();
    else if constexpr (M == m_imm)
        return fetch_immediate<S>();
    else
        return read<S>(ea_address<M, S>(reg));
}

// Reads an operand that will be written back; `a` receives its address.
template <int M, int S>
M68K_INLINE uint32_t read_ea_at(unsigned reg, uint32_t& a)
{
    if constexpr (M == m_dn) {
        a = 0;
        return cpu.r[reg] & size_mask<S>();
    } else if constexpr (M == m_an) {
        a = 0;
        return cpu.r[8 + reg] & size_mask<S>();
    } else {
        a = ea_address<M, S>(reg);
        return read<S>(a);
    }
}

// Writes back an operand read by read_ea_at.
template <int M, int S>
M68K_INLINE void write_ea_at(unsigned reg, uint32_t a, uint32_t v)
{
    if constexpr (M == m_dn)
        set_d<S>(reg, v);
    else if constexpr (M == m_an)
        cpu.r[8 + reg] = v;
    else
        write<S>(a, v);
}

// Writes a destination operand that is not read first.
template <int M, int S>
M68K_INLINE void write_ea(unsigned reg, uint32_t v)
{
    if constexpr (M == m_dn)
        set_d<S>(reg, v);
    else if constexpr (M == m_an)
        cpu.r[8 + reg] = v;
    else
        write<S>(ea_address<M, S>(reg), v);
}

}  // namespace m68k
