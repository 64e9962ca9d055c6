// Exception processing and interrupt requests.
#include "ops.h"

namespace m68k {

void exception(uint32_t vector, uint32_t stacked_pc)
{
    const uint32_t old_sr = get_sr();
    set_sr((old_sr & ~sr_trace) | sr_super);
    push_long(stacked_pc);
    push_word(old_sr);
    jump(read<4>(vector * 4));
}

// The opcode word has been fetched, nothing else: the instruction starts 2 before the PC.
int illegal_instruction(uint32_t vector)
{
    cpu.pending &= ~pending_trace_due;
    exception(vector, pc() - 2);
    return 34;
}

int privilege_violation()
{
    cpu.pending &= ~pending_trace_due;
    exception(vector_privilege, pc() - 2);
    return 34;
}

// A traced instruction has finished: the stacked PC is the next instruction's.
int trace_exception()
{
    cpu.pending &= ~(pending_trace_due | pending_stopped);
    exception(vector_trace, pc());
    return 34;
}

// Takes the waiting requests above the mask (level 7 even at mask 7), lowest
// level first, so that the highest one's handler runs first. Each costs 44,
// taken from the count left. Returns false when a vector made the PC
// unfetchable: the run ends there and the levels above keep waiting.
bool accept_interrupts()
{
    const uint32_t mask = (cpu.sr_sys >> 8) & 7;
    for (uint32_t level = mask < 7 ? mask + 1 : 7; level <= 7; ++level) {
        Cpu::Request& q = cpu.requests[level];
        if (!q.waiting)
            continue;
        const uint32_t old_sr = get_sr();
        set_sr(0x2000 | level << 8 | (old_sr & 0x1f));
        push_long(pc());
        push_word(old_sr);
        jump(read<4>(q.vector * 4));
        q.waiting = false;
        cpu.pending &= ~pending_stopped;
        cpu.left -= 44;
        if (!window_lookup(pc()))
            return false;
    }
    return true;
}

}  // namespace m68k

int m68k_interrupt(int level, int vector)
{
    using m68k::cpu;
    if (level < 1 || level > 7)
        return 3;
    if (vector < 2 || vector > 256)
        return 4;
    if (vector == 256)
        vector = 24 + level;
    if (cpu.requests[level].waiting)
        return 5;
    cpu.requests[level].waiting = true;
    cpu.requests[level].vector = static_cast<uint32_t>(vector);
    return 0;
}
