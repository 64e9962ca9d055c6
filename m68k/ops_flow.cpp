// Program flow: Bcc, BRA, BSR, DBcc, Scc, JMP, JSR, RTS, RTR.
#include "ops.h"

namespace m68k {
namespace {

// Bcc and BRA: taken 10; not taken 8 (byte displacement) or 12 (word).
// A displacement byte of 0 means a word displacement follows.
template <uint32_t CC, bool Word>
int op_bcc(uint32_t op)
{
    if (!condition<CC>()) {
        if constexpr (Word) {
            cpu.ip += 2;
            return 12;
        }
        return 8;
    }
    const uint32_t base = pc();
    jump(base + (Word ? sext16(fetch_word()) : sext8(op)));
    return 10;
}

template <bool Word>
int op_bsr(uint32_t op)
{
    const uint32_t base = pc();
    const uint32_t disp = Word ? sext16(fetch_word()) : sext8(op);
    push_long(pc());
    jump(base + disp);
    return 18;
}

// DBcc: condition true 12; else the word counter goes down, branching (10)
// unless it has run out to -1 (14).
template <uint32_t CC>
int op_dbcc(uint32_t op)
{
    const uint32_t base = pc();
    const uint32_t disp = sext16(fetch_word());
    if (condition<CC>())
        return 12;
    const unsigned dn = op & 7;
    const uint32_t count = (cpu.r[dn] - 1) & 0xffff;
    set_d<2>(dn, count);
    if (count == 0xffff)
        return 14;
    jump(base + disp);
    return 10;
}

// Scc: Dn 4 (false) or 6 (true); memory 8 plus the ea time, read before written.
template <uint32_t CC, int M>
int op_scc(uint32_t op)
{
    const uint32_t v = condition<CC>() ? 0xff : 0;
    uint32_t a;
    read_ea_at<M, 1>(op & 7, a);
    write_ea_at<M, 1>(op & 7, a, v);
    if constexpr (M == m_dn)
        return v ? 6 : 4;
    else
        return 8 + ea_time<M, 1>();
}

constexpr uint8_t jmp_time[mode_count] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};
constexpr uint8_t jsr_time[mode_count] = {0, 0, 16, 0, 0, 18, 22, 18, 20, 18, 22, 0};

template <int M>
int op_jmp(uint32_t op)
{
    jump(ea_address<M, 4>(op & 7));
    return jmp_time[M];
}

template <int M>
int op_jsr(uint32_t op)
{
    const uint32_t target = ea_address<M, 4>(op & 7);
    push_long(pc());
    jump(target);
    return jsr_time[M];
}

int op_rts(uint32_t)
{
    jump(pop_long());
    return 16;
}

int op_rtr(uint32_t)
{
    set_ccr(pop_word());
    jump(pop_long());
    return 20;
}

}  // namespace

void bind_flow()
{
    bind("0110 0001 0000 0000", op_bsr<true>, 2);
    for (uint32_t d = 1; d < 256; ++d)
        bind(Pattern("0110 0001 ---- ----").set(8, 8, d).text, op_bsr<false>, 1);
    for_each_condition([&]<uint32_t CC>() {
        if constexpr (CC != 1) {
            bind(Pattern("0110 ---- 0000 0000").set(4, 4, CC).text, op_bcc<CC, true>, 2);
            for (uint32_t d = 1; d < 256; ++d)
                bind(Pattern("0110 ---- ---- ----").set(4, 4, CC).set(8, 8, d).text, op_bcc<CC, false>, 1);
        }
        bind(Pattern("0101 ---- 1100 1---").set(4, 4, CC).text, op_dbcc<CC>, 2);
        for_each_mode<modes_data_alterable>([&]<int M>() {
            bind_ea(Pattern("0101 ---- 11-- ----").set(4, 4, CC).text, M, op_scc<CC, M>, 1 + ea_words<M, 1>());
        });
    });
    for_each_mode<modes_control>([&]<int M>() {
        bind_ea("0100 1110 11-- ----", M, op_jmp<M>, 1 + ea_words<M, 4>());
        bind_ea("0100 1110 10-- ----", M, op_jsr<M>, 1 + ea_words<M, 4>());
    });
    bind("0100 1110 0111 0101", op_rts, 1);
    bind("0100 1110 0111 0111", op_rtr, 1);
}

}  // namespace m68k
