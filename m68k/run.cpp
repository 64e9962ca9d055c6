// Reset and the run loop.
#include "ops.h"

namespace m68k {
namespace {

// Points ip at the current instruction when the fast test failed: the words
// may not all lie in the cached window, or work was pending. Looks the window
// up again, and gathers the words of an instruction that straddles two
// windows one by one. False when a word is not fetchable; then nothing of the
// instruction has been carried out.
bool fetch_slow(uint32_t pc)
{
    uint32_t opcode;
    if (!fetch_map_word(pc, &opcode))
        return false;
    const uint32_t words = instruction_words[opcode];
    const uint32_t off = (pc & address_mask) - cpu.win_lo;
    if (off + 2 * words <= cpu.win_size) {
        set_ip(cpu.win_base + off, pc);
        return true;
    }
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t w;
        if (!fetch_map_word(pc + 2 * i, &w))
            return false;
        cpu.span[2 * i] = static_cast<uint8_t>(w);
        cpu.span[2 * i + 1] = static_cast<uint8_t>(w >> 8);
    }
    set_ip(cpu.span, pc);
    // The words after the gathered ones are not the next instruction's:
    // closing the fast window sends that one to the slow path too.
    cpu.win_fast = 0;
    return true;
}

int halt()
{
    cpu.halted = true;
    return 1;
}

// A run from its first check on; the PC is pc() throughout.
int run()
{
    if (cpu.halted || !window_lookup(pc()))
        return halt();
    if (cpu.pending & pending_trace_due) {
        cpu.left -= trace_exception();
        if (!window_lookup(pc()))
            return halt();
    }
    if (!accept_interrupts())
        return halt();
    if (cpu.pending & pending_stopped) {
        cpu.left = 0;
        return 0;
    }
    // The lookups above may have moved the window without moving ip.
    jump(pc());
    // The count left lives in a register while instructions run. Straight-line
    // code moves only ip, and one test per instruction sees whether the next
    // one lies whole in the fast window. The test fails near the window's end,
    // after a jump out of the window and while work is pending (win_fast 0).
    int64_t left = cpu.left;
    for (;;) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(cpu.ip) - reinterpret_cast<uintptr_t>(cpu.win_base);
        if (at >= cpu.win_fast) {
            if (cpu.pending) {
                if (cpu.pending & pending_stopped)
                    break;
                if (cpu.pending & pending_trace_due) {
                    // A traced instruction that left the PC unfetchable ends
                    // the run at once: the CPU halts there, and its trace
                    // exception is never taken.
                    if (!window_lookup(pc())) {
                        cpu.left = left;
                        return halt();
                    }
                    // The trace exception belongs to the traced instruction:
                    // when it takes the count below zero the run ends here,
                    // as it does after any instruction.
                    left -= trace_exception();
                    if (left < 0)
                        break;
                }
                if (cpu.pending & pending_trace_on)
                    cpu.pending |= pending_trace_due;
            }
            if (!fetch_slow(pc())) {
                cpu.left = left;
                return halt();
            }
        }
        const uint32_t opcode = fetch_word();
        left -= decode_table[opcode](opcode);
        if (left < 0)
            break;
    }
    cpu.left = left;
    if ((cpu.pending & pending_stopped) && cpu.left > 0)
        cpu.left = 0;
    if (!window_lookup(pc()))
        return halt();
    return 0;
}

}  // namespace
}  // namespace m68k

using m68k::cpu;

int m68k_reset()
{
    uint32_t pc_hi, pc_lo, sp_hi, sp_lo;
    if (!m68k::fetch_map_word(4, &pc_hi) || !m68k::fetch_map_word(6, &pc_lo))
        return 1;
    const uint32_t pc = pc_hi << 16 | pc_lo;
    // The map's own test: a reset reads nothing at the PC, so an initial PC
    // whose word is cut by the region's end passes, and the first run halts
    // there.
    if (!m68k::map_holds(pc))
        return 1;
    if (!m68k::fetch_map_word(0, &sp_hi) || !m68k::fetch_map_word(2, &sp_lo))
        return 1;
    const uint32_t sp = sp_hi << 16 | sp_lo;
    for (int i = 0; i < 15; ++i)
        cpu.r[i] = 0;
    cpu.r[15] = sp;
    cpu.other_sp = sp;
    cpu.sr_sys = 0x2700;
    m68k::set_ccr(0);
    cpu.pc = pc;
    cpu.pending = 0;
    for (auto& q : cpu.requests)
        q.waiting = false;
    cpu.halted = false;
    cpu.budget = 0;
    cpu.left = 0;
    return 0;
}

int m68k_execute(int32_t budget)
{
    using namespace m68k;
    cpu.budget = budget;
    cpu.left = budget;
    // Within the run the PC is pc(); pc holds it again when the run ends.
    set_pc(cpu.pc);
    const int result = run();
    cpu.pc = pc();
    return result;
}
