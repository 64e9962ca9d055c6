// The CPU state and the set-up operations.
#include "ops.h"

namespace m68k {

Cpu cpu;

}  // namespace m68k

using m68k::cpu;

int m68k_init()
{
    m68k::build_decode_table();
    return 0;
}

void m68k_set_fetch(const m68k_fetch_region* map)
{
    cpu.map = map;
    // Force a lookup at the next instruction.
    cpu.win_lo = 0;
    cpu.win_size = 0;
    cpu.win_fast = 0;
}

void m68k_set_read_byte(m68k_read_handler handler) { cpu.read_byte = handler; }
void m68k_set_read_word(m68k_read_handler handler) { cpu.read_word = handler; }
void m68k_set_read_long(m68k_read_handler handler) { cpu.read_long = handler; }
void m68k_set_write_byte(m68k_write_handler handler) { cpu.write_byte = handler; }
void m68k_set_write_word(m68k_write_handler handler) { cpu.write_word = handler; }
void m68k_set_write_long(m68k_write_handler handler) { cpu.write_long = handler; }

int32_t m68k_elapsed_cycles()
{
    // Wraps modulo 2^32 when a run near the largest budget overshoots it.
    return static_cast<int32_t>(static_cast<uint32_t>(cpu.budget - cpu.left));
}

void m68k_get_registers(m68k_registers* out)
{
    for (int i = 0; i < 8; ++i)
        out->d[i] = cpu.r[i];
    for (int i = 0; i < 7; ++i)
        out->a[i] = cpu.r[8 + i];
    if (m68k::supervisor()) {
        out->ssp = cpu.r[15];
        out->usp = cpu.other_sp;
    } else {
        out->usp = cpu.r[15];
        out->ssp = cpu.other_sp;
    }
    out->sr = static_cast<uint16_t>(m68k::get_sr());
    out->pc = cpu.pc;
}

void m68k_set_registers(const m68k_registers* in)
{
    for (int i = 0; i < 8; ++i)
        cpu.r[i] = in->d[i];
    for (int i = 0; i < 7; ++i)
        cpu.r[8 + i] = in->a[i];
    // Load the SR as if in user mode with A7 = USP; set_sr swaps in the SSP.
    cpu.sr_sys = 0;
    cpu.r[15] = in->usp;
    cpu.other_sp = in->ssp;
    m68k::set_sr(in->sr);
    cpu.pc = in->pc;
}

int m68k_stopped() { return (cpu.pending & m68k::pending_stopped) != 0; }
int m68k_halted() { return cpu.halted; }
