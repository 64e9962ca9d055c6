// The project's MC68000 core: the control interface that the board uses.
// Cycles are 68000 clock periods.
#pragma once
#include <cstdint>

// Where instruction words may be fetched: 68000 addresses first..last
// (inclusive) lie at host address offset + a. A map ends with first == 0xFFFFFFFF.
struct m68k_fetch_region {
    uint32_t first;
    uint32_t last;
    intptr_t offset;
};

// Data access handlers; the address is masked to 24 bits and may be odd.
using m68k_read_handler = uint32_t (*)(uint32_t address);
using m68k_write_handler = void (*)(uint32_t address, uint32_t value);

// Prepares the core; changes no CPU state. Returns 0.
int m68k_init();
// Installs the fetch map; the core keeps the pointer and reads the array at every lookup.
void m68k_set_fetch(const m68k_fetch_region* map);
void m68k_set_read_byte(m68k_read_handler handler);
void m68k_set_read_word(m68k_read_handler handler);
void m68k_set_read_long(m68k_read_handler handler);
void m68k_set_write_byte(m68k_write_handler handler);
void m68k_set_write_word(m68k_write_handler handler);
void m68k_set_write_long(m68k_write_handler handler);
// Resets from the vectors at 0 (SSP) and 4 (PC), read through the fetch map:
// SR 0x2700, D0-D7 and A0-A6 zero, SSP and USP the initial stack pointer,
// no request waiting, not stopped, not halted; takes no cycles, calls no handler.
// Returns 0, or 1 (and changes nothing) when the vectors are not fetchable or
// no record of the map holds the initial PC.
int m68k_reset();
// Runs whole instructions until `budget` cycles are used up (the last one
// overshooting; at least one instruction runs unless the CPU is stopped).
// Waiting interrupt requests above the mask are taken first, 44 cycles each.
// A STOP ends the run and counts the rest of the budget as run. Returns 0, or
// 1 when the PC is not fetchable: the CPU is then halted, and every later run
// returns 1 at once until the next m68k_reset. An instruction is executed only
// when all of its words are fetchable; one that runs off the fetch map halts
// the CPU at its own address with nothing of it carried out. Under trace (SR
// bit 15) the trace exception that follows an instruction (34 cycles) is
// taken before the next instruction starts, at the start of the next run
// (before its interrupts) when the instruction ended the run; an instruction
// that leaves the PC unfetchable halts the CPU before its trace exception.
int m68k_execute(int32_t budget);
// Cycles counted as run by the last m68k_execute.
int32_t m68k_elapsed_cycles();
// Records a request at `level` (1-7) with `vector` (2-255, or 256 for the
// autovector 24 + level). Returns 0, 3 (bad level), 4 (bad vector) or 5 (one already waits).
int m68k_interrupt(int level, int vector);

// The programmer's registers, for tests and tools. a7 is not stored on its
// own: it is ssp while SR bit 13 (supervisor) is set, usp otherwise. pc is the
// address of the next instruction to execute.
struct m68k_registers {
    uint32_t d[8];
    uint32_t a[7];  // A0-A6
    uint32_t usp;
    uint32_t ssp;
    uint16_t sr;
    uint32_t pc;
};
void m68k_get_registers(m68k_registers* out);
// Sets every register; leaves the waiting requests, the stopped and the halted
// state alone.
void m68k_set_registers(const m68k_registers* in);
// 1 while the CPU waits after a STOP for an interrupt, else 0.
int m68k_stopped();
// 1 once a run has found the PC unfetchable, else 0.
int m68k_halted();
