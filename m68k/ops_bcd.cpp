// Decimal arithmetic: ABCD, SBCD, NBCD. Inputs that are not valid BCD give
// the 68000's own results: the binary sum or difference is corrected by 6 in
// each digit that carried or borrowed, and V reports the correction's effect
// on bit 7.
#include "ops.h"

namespace m68k {
namespace {

uint32_t bcd_add(uint32_t s, uint32_t d)
{
    const uint32_t x = cpu.xf;
    const uint32_t bin = s + d + x;
    uint32_t corr = ((s & 15) + (d & 15) + x > 9) ? 6 : 0;
    const bool carry = bin > 0x99;
    if (carry)
        corr += 0x60;
    const uint32_t r = (bin + corr) & 0xff;
    cpu.cf = cpu.xf = carry;
    cpu.vf = ((~bin & r) >> 7) & 1;
    cpu.nf = r >> 7;
    if (r)
        cpu.zf = 0;
    return r;
}

uint32_t bcd_sub(uint32_t s, uint32_t d)
{
    const uint32_t x = cpu.xf;
    const uint32_t bin = (d - s - x) & 0x1ff;
    uint32_t corr = ((d & 15) < (s & 15) + x) ? 6 : 0;
    const bool borrow = d < s + x || (bin & 0xff) < corr;
    if (d < s + x)
        corr += 0x60;
    const uint32_t r = (bin - corr) & 0xff;
    cpu.cf = cpu.xf = borrow;
    cpu.vf = ((bin & ~r) >> 7) & 1;
    cpu.nf = r >> 7;
    if (r)
        cpu.zf = 0;
    return r;
}

template <bool Add, bool Memory>
int op_bcd(uint32_t op)
{
    const unsigned ry = op & 7, rx = (op >> 9) & 7;
    if constexpr (Memory) {
        cpu.r[8 + ry] -= an_step<1>(ry);
        const uint32_t s = read<1>(cpu.r[8 + ry]);
        cpu.r[8 + rx] -= an_step<1>(rx);
        const uint32_t d = read<1>(cpu.r[8 + rx]);
        write<1>(cpu.r[8 + rx], Add ? bcd_add(s, d) : bcd_sub(s, d));
        return 18;
    } else {
        const uint32_t s = cpu.r[ry] & 0xff, d = cpu.r[rx] & 0xff;
        set_d<1>(rx, Add ? bcd_add(s, d) : bcd_sub(s, d));
        return 6;
    }
}

template <int M>
int op_nbcd(uint32_t op)
{
    uint32_t a;
    const uint32_t d = read_ea_at<M, 1>(op & 7, a);
    write_ea_at<M, 1>(op & 7, a, bcd_sub(d, 0));
    return M == m_dn ? 6 : 8 + ea_time<M, 1>();
}

}  // namespace

void bind_bcd()
{
    bind("1100 ---1 0000 0---", op_bcd<true, false>, 1);
    bind("1100 ---1 0000 1---", op_bcd<true, true>, 1);
    bind("1000 ---1 0000 0---", op_bcd<false, false>, 1);
    bind("1000 ---1 0000 1---", op_bcd<false, true>, 1);
    for_each_mode<modes_data_alterable>([&]<int M>() { bind_ea("0100 1000 00-- ----", M, op_nbcd<M>, 1 + ea_words<M, 1>()); });
}

}  // namespace m68k
