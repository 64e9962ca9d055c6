// Width-exact arithmetic and the condition-code helpers.
#pragma once
#include <cstdint>

#include "memory.h"
#include "state.h"

namespace m68k {

template <int S>
inline uint32_t msb(uint32_t v)
{
    return (v >> (S * 8 - 1)) & 1;
}

inline uint32_t sext8(uint32_t v) { return (v & 0x80) ? (v | 0xffffff00u) : (v & 0xff); }
inline uint32_t sext16(uint32_t v) { return (v & 0x8000) ? (v | 0xffff0000u) : (v & 0xffff); }

template <int S>
inline uint32_t sext(uint32_t v)
{
    if constexpr (S == 1)
        return sext8(v);
    else if constexpr (S == 2)
        return sext16(v);
    else
        return v;
}

template <int S>
inline void set_nz(uint32_t r)
{
    cpu.nf = msb<S>(r);
    cpu.zf = (r & size_mask<S>()) == 0;
}

// N and Z from the result; V and C cleared (moves, logic, tests).
template <int S>
inline void set_logic(uint32_t r)
{
    set_nz<S>(r);
    cpu.vf = 0;
    cpu.cf = 0;
}

// d + s + x; sets N, Z, V, C (and X = C). Operands are masked to the size.
template <int S>
inline uint32_t add_flags(uint32_t s, uint32_t d, uint32_t x)
{
    s &= size_mask<S>();
    d &= size_mask<S>();
    const uint32_t r = (d + s + x) & size_mask<S>();
    cpu.cf = cpu.xf = msb<S>((s & d) | (~r & (s | d)));
    cpu.vf = msb<S>((s ^ r) & (d ^ r));
    set_nz<S>(r);
    return r;
}

// d - s - x; sets N, Z, V, C (and X = C).
template <int S>
inline uint32_t sub_flags(uint32_t s, uint32_t d, uint32_t x)
{
    s &= size_mask<S>();
    d &= size_mask<S>();
    const uint32_t r = (d - s - x) & size_mask<S>();
    cpu.cf = cpu.xf = msb<S>((s & ~d) | (r & ~d) | (s & r));
    cpu.vf = msb<S>((s ^ d) & (r ^ d));
    set_nz<S>(r);
    return r;
}

// CMP: like SUB, but X is left alone and no result is kept.
template <int S>
inline void cmp_flags(uint32_t s, uint32_t d)
{
    const uint32_t x = cpu.xf;
    sub_flags<S>(s, d, 0);
    cpu.xf = x;
}

// The fourteen conditions plus true (0) and false (1).
inline bool condition(uint32_t cc)
{
    switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !cpu.cf && !cpu.zf;  // HI
    case 3: return cpu.cf || cpu.zf;    // LS
    case 4: return !cpu.cf;             // CC
    case 5: return cpu.cf;              // CS
    case 6: return !cpu.zf;             // NE
    case 7: return cpu.zf;              // EQ
    case 8: return !cpu.vf;             // VC
    case 9: return cpu.vf;              // VS
    case 10: return !cpu.nf;            // PL
    case 11: return cpu.nf;             // MI
    case 12: return cpu.nf == cpu.vf;   // GE
    case 13: return cpu.nf != cpu.vf;   // LT
    case 14: return !cpu.zf && cpu.nf == cpu.vf;  // GT
    default: return cpu.zf || cpu.nf != cpu.vf;   // LE
    }
}

}  // namespace m68k
