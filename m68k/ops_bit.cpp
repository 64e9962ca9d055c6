// Single-bit instructions: BTST, BCHG, BCLR, BSET with the bit number in a
// data register or in an immediate word. A data register operand is a long
// (bit number modulo 32), a memory operand a byte (modulo 8).
#include "ops.h"

namespace m68k {
namespace {

enum Kind { k_tst = 0, k_chg = 1, k_clr = 2, k_set = 3 };

template <int K>
inline uint32_t apply(uint32_t v, uint32_t bit)
{
    cpu.zf = !((v >> bit) & 1);
    if constexpr (K == k_chg)
        return v ^ (1u << bit);
    else if constexpr (K == k_clr)
        return v & ~(1u << bit);
    else
        return v | (1u << bit);
}

// Clock periods, dynamic form (static form: 4 more).
// Dn: BTST 6; BCHG, BSET 6 for bits 0-15 and 8 for 16-31; BCLR 8 and 10.
// Memory: BTST 4, the others 8, plus the ea time.
template <int K, int M, bool Static>
int op_bit(uint32_t op)
{
    const uint32_t number = Static ? fetch_word() : cpu.r[(op >> 9) & 7];
    const int extra = Static ? 4 : 0;
    if constexpr (M == m_dn) {
        const uint32_t bit = number & 31;
        uint32_t& d = cpu.r[op & 7];
        if constexpr (K == k_tst) {
            apply<K>(d, bit);
            return 6 + extra;
        } else {
            d = apply<K>(d, bit);
            return (K == k_clr ? 8 : 6) + (bit >= 16 ? 2 : 0) + extra;
        }
    } else {
        const uint32_t bit = number & 7;
        if constexpr (K == k_tst) {
            apply<K>(read_ea<M, 1>(op & 7), bit);
            // BTST Dn,#<data> takes 10.
            return (M == m_imm ? 6 : 4) + extra + ea_time<M, 1>();
        } else {
            uint32_t a;
            const uint32_t v = read_ea_at<M, 1>(op & 7, a);
            write_ea_at<M, 1>(op & 7, a, apply<K>(v, bit));
            return 8 + extra + ea_time<M, 1>();
        }
    }
}

template <int K, uint32_t DynamicModes, uint32_t StaticModes>
void bind_kind()
{
    for_each_mode<DynamicModes>([&]<int M>() {
        bind_ea(Pattern("0000 ---1 ---- ----").set(8, 2, K).text, M, op_bit<K, M, false>, 1 + ea_words<M, 1>());
    });
    for_each_mode<StaticModes>([&]<int M>() {
        bind_ea(Pattern("0000 1000 ---- ----").set(8, 2, K).text, M, op_bit<K, M, true>, 2 + ea_words<M, 1>());
    });
}

}  // namespace

void bind_bits()
{
    bind_kind<k_tst, modes_data, modes_data & ~(1u << m_imm)>();
    bind_kind<k_chg, modes_data_alterable, modes_data_alterable>();
    bind_kind<k_clr, modes_data_alterable, modes_data_alterable>();
    bind_kind<k_set, modes_data_alterable, modes_data_alterable>();
}

}  // namespace m68k
