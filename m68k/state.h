// The 68000's state inside the core: registers, status register, fetch window,
// memory handlers and the run's cycle count. One CPU, module-level.
#pragma once
#include <cstdint>

#include "m68k.h"

// The small helpers of the hot path must be inlined even where the compiler
// would rather call them: they are a few instructions each.
#define M68K_INLINE inline __attribute__((always_inline))

namespace m68k {

// Bits of the pending-work word that the run loop tests once per instruction.
enum : uint32_t {
    pending_trace_on = 1,   // SR's T bit is set: the next instruction is traced
    pending_trace_due = 2,  // a traced instruction has finished: take the trace exception
    pending_stopped = 4,    // STOP executed; the run ends and waits for an interrupt
};

struct Cpu {
    uint32_t r[16];     // D0-D7 then A0-A7; A7 is the active stack pointer
    uint32_t other_sp;  // the inactive stack pointer (USP in supervisor mode, SSP in user mode)
    uint32_t pc;        // the PC between runs; 32 bits kept, only 24 reach the bus and the fetch map
    uint32_t sr_sys;    // SR bits 8-15: trace, supervisor, interrupt mask (rest zero)
    uint32_t xf, nf, zf, vf, cf;  // condition codes, each 0 or 1
    uint32_t pending;   // pending_* bits

    // Instruction words are read at ip. During a run the PC is not stored: it
    // follows from ip and ip_bias (see pc()), so that straight-line code moves
    // ip alone. The fetch window is the address range [win_lo, win_lo +
    // win_size) that maps through one record of the fetch map; win_base is the
    // host address of win_lo. The run loop trusts ip only while the fast
    // window is open (win_fast > 0): a jump that does not point ip at its
    // target closes it, and so does an instruction gathered into span.
    const uint8_t* ip;
    uint32_t ip_bias;
    const uint8_t* win_base;
    uint32_t win_lo;
    uint32_t win_size;
    uint32_t win_fast;  // offsets below this hold a whole instruction; 0 while work is pending
    uint8_t span[10];  // the words of an instruction that straddles two windows

    const m68k_fetch_region* map;
    m68k_read_handler read_byte, read_word, read_long;
    m68k_write_handler write_byte, write_word, write_long;

    int32_t budget;  // the last run's budget
    int64_t left;    // cycles left in the run; 64 bits, so that no budget can make it wrap
    bool halted;     // an unfetchable PC was found: no run executes anything again

    struct Request {
        bool waiting;
        uint32_t vector;
    } requests[8];  // index = level 1-7
};

extern Cpu cpu;

// The PC during a run: the address of the word at ip. The difference of two
// 32-bit numbers wraps as the PC does.
M68K_INLINE uint32_t pc()
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cpu.ip)) - cpu.ip_bias;
}

// Makes pc() give `address`; ip stays where it is, and no word is read there.
M68K_INLINE void set_pc(uint32_t address)
{
    cpu.ip_bias = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cpu.ip)) - address;
}

// Points ip at `p`, the host copy of the word at `address`.
M68K_INLINE void set_ip(const uint8_t* p, uint32_t address)
{
    cpu.ip = p;
    cpu.ip_bias = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) - address;
}

// Records pending work; closing the fast window sends the run loop to its
// slow path before the next instruction.
M68K_INLINE void note_pending(uint32_t bits)
{
    cpu.pending |= bits;
    cpu.win_fast = 0;
}

// Opens the fast window again when no work is pending: offsets below win_fast
// leave room in the window for the longest instruction (5 words).
M68K_INLINE void refresh_fast_window()
{
    cpu.win_fast = (cpu.pending == 0 && cpu.win_size >= 10) ? cpu.win_size - 9 : 0;
}

constexpr uint32_t sr_trace = 0x8000;
constexpr uint32_t sr_super = 0x2000;

M68K_INLINE uint32_t get_sr()
{
    return cpu.sr_sys | cpu.xf << 4 | cpu.nf << 3 | cpu.zf << 2 | cpu.vf << 1 | cpu.cf;
}

M68K_INLINE uint32_t get_ccr() { return get_sr() & 0x1f; }

M68K_INLINE void set_ccr(uint32_t v)
{
    cpu.xf = (v >> 4) & 1;
    cpu.nf = (v >> 3) & 1;
    cpu.zf = (v >> 2) & 1;
    cpu.vf = (v >> 1) & 1;
    cpu.cf = v & 1;
}

// Loads the whole SR (unused bits read as zero). Switching between user and
// supervisor mode swaps A7 with the inactive stack pointer.
M68K_INLINE void set_sr(uint32_t v)
{
    const uint32_t sys = v & 0xa700;
    if ((sys ^ cpu.sr_sys) & sr_super) {
        const uint32_t sp = cpu.r[15];
        cpu.r[15] = cpu.other_sp;
        cpu.other_sp = sp;
    }
    cpu.sr_sys = sys;
    set_ccr(v);
    if (sys & sr_trace)
        note_pending(pending_trace_on);
    else
        cpu.pending &= ~pending_trace_on;
}

M68K_INLINE bool supervisor() { return (cpu.sr_sys & sr_super) != 0; }

}  // namespace m68k
