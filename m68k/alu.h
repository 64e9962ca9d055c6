// Width-exact arithmetic and the condition-code helpers.
#pragma once
#include <cstdint>
#include <utility>

#include "memory.h"
#include "state.h"

namespace m68k {

template <int S>
M68K_INLINE uint32_t msb(uint32_t v)
{
    return (v >> (S * 8 - 1)) & 1;
}

// Sign extension through the narrow signed types (modular conversions since
// C++20), so that each is one host sign-extending move.
M68K_INLINE uint32_t sext8(uint32_t v) { return static_cast<uint32_t>(int32_t{static_cast<int8_t>(v)}); }
M68K_INLINE uint32_t sext16(uint32_t v) { return static_cast<uint32_t>(int32_t{static_cast<int16_t>(v)}); }

template <int S>
M68K_INLINE uint32_t sext(uint32_t v)
{
    if constexpr (S == 1)
        return sext8(v);
    else if constexpr (S == 2)
        return sext16(v);
    else
        return v;
}

template <int S>
M68K_INLINE void set_nz(uint32_t r)
{
    cpu.nf = msb<S>(r);
    cpu.zf = (r & size_mask<S>()) == 0;
}

// N and Z from the result; V and C cleared (moves, logic, tests).
template <int S>
M68K_INLINE void set_logic(uint32_t r)
{
    set_nz<S>(r);
    cpu.vf = 0;
    cpu.cf = 0;
}

// d + s + x; sets N, Z, V, C (and X = C). Operands are masked to the size.
// The carry is the bit above the result in a sum one bit wider than the size.
template <int S>
M68K_INLINE uint32_t add_flags(uint32_t s, uint32_t d, uint32_t x)
{
    s &= size_mask<S>();
    d &= size_mask<S>();
    uint32_t r, carry;
    if constexpr (S == 4) {
        const uint64_t wide = uint64_t{d} + s + x;
        r = static_cast<uint32_t>(wide);
        carry = static_cast<uint32_t>(wide >> 32);
    } else {
        const uint32_t wide = d + s + x;
        r = wide & size_mask<S>();
        carry = wide >> (8 * S);
    }
    cpu.cf = cpu.xf = carry;
    cpu.vf = msb<S>((s ^ r) & (d ^ r));
    set_nz<S>(r);
    return r;
}

// d - s - x; sets N, Z, V, C (and X = C unless SetX is false, as for CMP).
// The borrow is the sign of the difference taken in a wider type.
template <int S, bool SetX = true>
M68K_INLINE uint32_t sub_flags(uint32_t s, uint32_t d, uint32_t x)
{
    s &= size_mask<S>();
    d &= size_mask<S>();
    uint32_t r, borrow;
    if constexpr (S == 4) {
        const uint64_t wide = uint64_t{d} - s - x;
        r = static_cast<uint32_t>(wide);
        borrow = static_cast<uint32_t>(wide >> 63);
    } else {
        const uint32_t wide = d - s - x;
        r = wide & size_mask<S>();
        borrow = wide >> 31;
    }
    cpu.cf = borrow;
    if constexpr (SetX)
        cpu.xf = borrow;
    cpu.vf = msb<S>((s ^ d) & (r ^ d));
    set_nz<S>(r);
    return r;
}

// CMP: like SUB, but X is left alone and no result is kept.
template <int S>
M68K_INLINE void cmp_flags(uint32_t s, uint32_t d)
{
    sub_flags<S, false>(s, d, 0);
}

// The fourteen conditions plus true (0) and false (1), by condition code.
template <uint32_t CC>
M68K_INLINE bool condition()
{
    if constexpr (CC == 0) return true;
    else if constexpr (CC == 1) return false;
    else if constexpr (CC == 2) return !cpu.cf && !cpu.zf;  // HI
    else if constexpr (CC == 3) return cpu.cf || cpu.zf;    // LS
    else if constexpr (CC == 4) return !cpu.cf;             // CC
    else if constexpr (CC == 5) return cpu.cf;              // CS
    else if constexpr (CC == 6) return !cpu.zf;             // NE
    else if constexpr (CC == 7) return cpu.zf;              // EQ
    else if constexpr (CC == 8) return !cpu.vf;             // VC
    else if constexpr (CC == 9) return cpu.vf;              // VS
    else if constexpr (CC == 10) return !cpu.nf;            // PL
    else if constexpr (CC == 11) return cpu.nf;             // MI
    else if constexpr (CC == 12) return cpu.nf == cpu.vf;   // GE
    else if constexpr (CC == 13) return cpu.nf != cpu.vf;   // LT
    else if constexpr (CC == 14) return !cpu.zf && cpu.nf == cpu.vf;  // GT
    else return cpu.zf || cpu.nf != cpu.vf;                           // LE
}

// Calls f.template operator()<CC>() for each condition code 0-15.
template <typename F>
void for_each_condition(F&& f)
{
    [&]<uint32_t... CC>(std::integer_sequence<uint32_t, CC...>) {
        (f.template operator()<CC>(), ...);
    }(std::make_integer_sequence<uint32_t, 16>{});
}

}  // namespace m68k
