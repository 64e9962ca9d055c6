// System control: the status register instructions, MOVE USP, RTE, TRAP,
// TRAPV, CHK, LINK, UNLK, TAS, STOP, RESET, NOP, ILLEGAL.
#include "ops.h"

namespace m68k {
namespace {

enum Logic { l_and, l_or, l_eor };

template <Logic L>
uint32_t combine(uint32_t a, uint32_t b)
{
    return L == l_and ? (a & b) : L == l_or ? (a | b) : (a ^ b);
}

template <Logic L>
int op_logic_ccr(uint32_t)
{
    set_ccr(combine<L>(get_ccr(), fetch_word() & 0x1f));
    return 20;
}

template <Logic L>
int op_logic_sr(uint32_t)
{
    if (!supervisor())
        return privilege_violation();
    set_sr(combine<L>(get_sr(), fetch_word()));
    return 20;
}

// MOVE from SR: Dn 6, memory 8 plus the ea time; read before written.
template <int M>
int op_move_from_sr(uint32_t op)
{
    uint32_t a;
    read_ea_at<M, 2>(op & 7, a);
    write_ea_at<M, 2>(op & 7, a, get_sr());
    return M == m_dn ? 6 : 8 + ea_time<M, 2>();
}

template <int M>
int op_move_to_ccr(uint32_t op)
{
    set_ccr(read_ea<M, 2>(op & 7));
    return 12 + ea_time<M, 2>();
}

template <int M>
int op_move_to_sr(uint32_t op)
{
    if (!supervisor())
        return privilege_violation();
    set_sr(read_ea<M, 2>(op & 7));
    return 12 + ea_time<M, 2>();
}

int op_move_to_usp(uint32_t op)
{
    if (!supervisor())
        return privilege_violation();
    cpu.other_sp = cpu.r[8 + (op & 7)];
    return 4;
}

int op_move_from_usp(uint32_t op)
{
    if (!supervisor())
        return privilege_violation();
    cpu.r[8 + (op & 7)] = cpu.other_sp;
    return 4;
}

int op_rte(uint32_t)
{
    if (!supervisor())
        return privilege_violation();
    const uint32_t sr = pop_word();
    jump(pop_long());
    set_sr(sr);
    return 20;
}

int op_trap(uint32_t op)
{
    exception(vector_trap0 + (op & 15), pc());
    return 34;
}

int op_trapv(uint32_t)
{
    if (!cpu.vf)
        return 4;
    exception(vector_trapv, pc());
    return 34;
}

// CHK: no trap 10 plus the ea time. A trap takes 38 plus the ea time, or 40
// when Dn is negative and the 16-bit difference bound - Dn is not: the 68000
// tests the difference before it tests the sign.
template <int M>
int op_chk(uint32_t op)
{
    const uint32_t bound = read_ea<M, 2>(op & 7);
    const uint32_t v = cpu.r[(op >> 9) & 7] & 0xffff;
    cpu.zf = v == 0;
    cpu.vf = 0;
    cpu.cf = 0;
    const bool above = static_cast<int32_t>(sext16(v)) > static_cast<int32_t>(sext16(bound));
    if (v & 0x8000) {
        cpu.nf = 1;
        exception(vector_chk, pc());
        return (((bound - v) & 0x8000) ? 38 : 40) + ea_time<M, 2>();
    }
    if (above) {
        cpu.nf = 0;
        exception(vector_chk, pc());
        return 38 + ea_time<M, 2>();
    }
    cpu.nf = 0;
    return 10 + ea_time<M, 2>();
}

int op_link(uint32_t op)
{
    const unsigned reg = op & 7;
    const uint32_t disp = sext16(fetch_word());
    const uint32_t old = cpu.r[8 + reg];  // LINK A7 pushes A7 as it was before the push
    cpu.r[15] -= 4;
    write<4>(cpu.r[15], old);
    cpu.r[8 + reg] = cpu.r[15];
    cpu.r[15] += disp;
    return 16;
}

int op_unlk(uint32_t op)
{
    const unsigned reg = op & 7;
    const uint32_t v = read<4>(cpu.r[8 + reg]);
    cpu.r[15] = cpu.r[8 + reg] + 4;
    cpu.r[8 + reg] = v;
    return 12;
}

// TAS: Dn 4; memory 10 plus the ea time, as the MC68000's timing table
// gives it (the read and the write are one indivisible bus cycle).
template <int M>
int op_tas(uint32_t op)
{
    uint32_t a;
    const uint32_t v = read_ea_at<M, 1>(op & 7, a);
    set_logic<1>(v);
    write_ea_at<M, 1>(op & 7, a, v | 0x80);
    return M == m_dn ? 4 : 10 + ea_time<M, 1>();
}

int op_stop(uint32_t)
{
    if (!supervisor())
        return privilege_violation();
    set_sr(fetch_word());
    note_pending(pending_stopped);
    return 4;
}

// RESET asserts the reset line for the devices; this board resets none.
int op_reset(uint32_t)
{
    if (!supervisor())
        return privilege_violation();
    return 132;
}

int op_nop(uint32_t) { return 4; }

}  // namespace

void bind_system()
{
    bind("0000 0000 0011 1100", op_logic_ccr<l_or>, 2);
    bind("0000 0010 0011 1100", op_logic_ccr<l_and>, 2);
    bind("0000 1010 0011 1100", op_logic_ccr<l_eor>, 2);
    bind("0000 0000 0111 1100", op_logic_sr<l_or>, 2);
    bind("0000 0010 0111 1100", op_logic_sr<l_and>, 2);
    bind("0000 1010 0111 1100", op_logic_sr<l_eor>, 2);
    for_each_mode<modes_data_alterable>([&]<int M>() {
        bind_ea("0100 0000 11-- ----", M, op_move_from_sr<M>, 1 + ea_words<M, 2>());
        bind_ea("0100 1010 11-- ----", M, op_tas<M>, 1 + ea_words<M, 1>());
    });
    for_each_mode<modes_data>([&]<int M>() {
        bind_ea("0100 0100 11-- ----", M, op_move_to_ccr<M>, 1 + ea_words<M, 2>());
        bind_ea("0100 0110 11-- ----", M, op_move_to_sr<M>, 1 + ea_words<M, 2>());
        bind_ea("0100 ---1 10-- ----", M, op_chk<M>, 1 + ea_words<M, 2>());
    });
    bind("0100 1110 0110 0---", op_move_to_usp, 1);
    bind("0100 1110 0110 1---", op_move_from_usp, 1);
    bind("0100 1110 0100 ----", op_trap, 1);
    bind("0100 1110 0101 0---", op_link, 2);
    bind("0100 1110 0101 1---", op_unlk, 1);
    bind("0100 1110 0111 0000", op_reset, 1);
    bind("0100 1110 0111 0001", op_nop, 1);
    bind("0100 1110 0111 0010", op_stop, 2);
    bind("0100 1110 0111 0011", op_rte, 1);
    bind("0100 1110 0111 0110", op_trapv, 1);
}

}  // namespace m68k
