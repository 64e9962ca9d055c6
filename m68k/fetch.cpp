// Fetch map lookups. The map is walked at the start and end of each run, for
// each accepted interrupt, and when the PC leaves the cached window: after
// jumps, returns and exceptions that land elsewhere, and when straight-line
// code runs past the window's end. Never per instruction.
#include "memory.h"

namespace m68k {

namespace {

// The index of the first record that holds the masked address `a`, or -1.
int find_record(uint32_t a)
{
    const m68k_fetch_region* map = cpu.map;
    if (!map)
        return -1;
    for (int i = 0; map[i].first != 0xffffffffu; ++i)
        if (map[i].first <= a && a <= map[i].last)
            return i;
    return -1;
}

}  // namespace

bool map_holds(uint32_t address) { return find_record(address & address_mask) >= 0; }

bool window_lookup(uint32_t address)
{
    const uint32_t a = address & address_mask;
    const int found = find_record(a);
    if (found < 0)
        return false;
    const m68k_fetch_region* map = cpu.map;
    // The window is the part of the record around `a` that no earlier record
    // covers, so that every address in it looks up to this record.
    uint32_t lo = map[found].first;
    uint32_t hi = map[found].last < address_mask ? map[found].last : address_mask;
    for (int j = 0; j < found; ++j) {
        if (map[j].first > map[j].last)
            continue;
        if (map[j].last < a) {
            if (map[j].last + 1 > lo)
                lo = map[j].last + 1;
        } else if (map[j].first > a) {
            if (map[j].first - 1 < hi)
                hi = map[j].first - 1;
        }
    }
    if (a == hi)  // the word's second byte lies outside the window
        return false;
    cpu.win_lo = lo;
    cpu.win_size = hi - lo + 1;
    refresh_fast_window();
    cpu.win_base = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(map[found].offset) + lo);
    return true;
}

bool fetch_map_word(uint32_t address, uint32_t* out)
{
    if (!window_lookup(address))
        return false;
    const uint8_t* p = cpu.win_base + ((address & address_mask) - cpu.win_lo);
    *out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    return true;
}

}  // namespace m68k
