// Data accesses through the board's handlers and instruction-word fetches
// from the cached fetch window.
#pragma once
#include <cstdint>

#include "state.h"

namespace m68k {

constexpr uint32_t address_mask = 0xffffff;

// Continues at `target`. When the instruction there lies whole in the fast
// window, ip points at it at once. Otherwise ip stays where it is but stands
// for `target`, and the fast window closes: the run loop looks the target up
// before the next instruction, and opens the window again.
M68K_INLINE void jump(uint32_t target)
{
    const uint32_t off = (target & address_mask) - cpu.win_lo;
    if (off < cpu.win_fast) {
        set_ip(cpu.win_base + off, target);
    } else {
        set_pc(target);
        cpu.win_fast = 0;
    }
}

// Operand sizes in bytes: 1 byte, 2 word, 4 long.
template <int S>
constexpr uint32_t size_mask()
{
    return S == 1 ? 0xffu : S == 2 ? 0xffffu : 0xffffffffu;
}
template <int S>
constexpr uint32_t size_msb()
{
    return S == 1 ? 0x80u : S == 2 ? 0x8000u : 0x80000000u;
}

template <int S>
M68K_INLINE uint32_t read(uint32_t a)
{
    a &= address_mask;
    if constexpr (S == 1)
        return cpu.read_byte(a) & 0xff;
    else if constexpr (S == 2)
        return cpu.read_word(a) & 0xffff;
    else
        return cpu.read_long(a);
}

template <int S>
M68K_INLINE void write(uint32_t a, uint32_t v)
{
    a &= address_mask;
    if constexpr (S == 1)
        cpu.write_byte(a, v);
    else if constexpr (S == 2)
        cpu.write_word(a, v);
    else
        cpu.write_long(a, v);
}

// The next instruction word. The run loop has checked that every word of the
// current instruction lies in the fetch window before the instruction starts.
M68K_INLINE uint32_t fetch_word()
{
    const uint8_t* p = cpu.ip;
    const uint32_t w = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    cpu.ip = p + 2;
    return w;
}

// Both words are read before ip moves: a store of ip between the byte loads
// would have to be made, as a byte load may alias it.
M68K_INLINE uint32_t fetch_long()
{
    const uint8_t* p = cpu.ip;
    const uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 24 |
                       static_cast<uint32_t>(p[2]) | static_cast<uint32_t>(p[3]) << 8;
    cpu.ip = p + 4;
    return v;
}

template <int S>
M68K_INLINE uint32_t fetch_immediate()
{
    if constexpr (S == 1)
        return fetch_word() & 0xff;
    else if constexpr (S == 2)
        return fetch_word();
    else
        return fetch_long();
}

M68K_INLINE void push_word(uint32_t v)
{
    cpu.r[15] -= 2;
    write<2>(cpu.r[15], v);
}
M68K_INLINE void push_long(uint32_t v)
{
    cpu.r[15] -= 4;
    write<4>(cpu.r[15], v);
}
M68K_INLINE uint32_t pop_word()
{
    const uint32_t v = read<2>(cpu.r[15]);
    cpu.r[15] += 2;
    return v;
}
M68K_INLINE uint32_t pop_long()
{
    const uint32_t v = read<4>(cpu.r[15]);
    cpu.r[15] += 4;
    return v;
}

// Fetch map lookups (fetch.cpp).
// True when a record of the map holds `address` (masked to 24 bits).
bool map_holds(uint32_t address);
// Points the fetch window at the record that holds the word at `address`;
// false when that word is not fetchable.
bool window_lookup(uint32_t address);
// Reads the word at `address` through the fetch map; false when not fetchable.
bool fetch_map_word(uint32_t address, uint32_t* out);

}  // namespace m68k
