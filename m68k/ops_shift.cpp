// Shifts and rotates: ASL, ASR, LSL, LSR, ROL, ROR, ROXL, ROXR, by an
// immediate count, by a count in a register, and on a memory word.
#include "ops.h"

namespace m68k {
namespace {

enum Kind { k_as = 0, k_ls = 1, k_rox = 2, k_ro = 3 };

// Shifts `v` (masked to the size) by `n` (0-63) and sets the flags as the
// 68000 does: a count of 0 clears C (ROXL/ROXR: C = X) and leaves X alone.
template <int K, bool Left, int S>
uint32_t shift(uint32_t v, uint32_t n)
{
    constexpr uint32_t bits = S * 8;
    constexpr uint64_t mask = size_mask<S>();
    v &= size_mask<S>();
    uint32_t r = v;
    uint32_t c = 0;
    cpu.vf = 0;
    if constexpr (K == k_as || K == k_ls) {
        if (n == 0) {
            c = 0;
        } else if (Left) {
            r = static_cast<uint32_t>((static_cast<uint64_t>(v) << n) & mask);
            c = n <= bits ? (v >> (bits - n)) & 1 : 0;
            if (K == k_as) {
                // V: the sign bit changed at some time during the shift.
                if (n >= bits) {
                    cpu.vf = v != 0;
                } else {
                    const uint32_t top = static_cast<uint32_t>(mask & ~(mask >> (n + 1)));
                    cpu.vf = (v & top) != 0 && (v & top) != top;
                }
            }
            cpu.xf = c;
        } else {
            // Right: ASR fills with the sign, LSR with zeros. Beyond the width
            // the last bit out is the sign (ASR) or zero (LSR).
            const uint32_t sign = K == k_as ? msb<S>(v) : 0;
            if (n >= bits) {
                r = sign ? size_mask<S>() : 0;
                c = n == bits ? msb<S>(v) : sign;
            } else {
                r = v >> n;
                if (sign)
                    r |= static_cast<uint32_t>((mask << (bits - n)) & mask);
                c = (v >> (n - 1)) & 1;
            }
            cpu.xf = c;
        }
    } else if constexpr (K == k_ro) {
        const uint32_t k = n % bits;
        if (k)
            r = Left ? ((v << k) | (v >> (bits - k))) & size_mask<S>()
                     : ((v >> k) | (v << (bits - k))) & size_mask<S>();
        c = n == 0 ? 0 : Left ? r & 1 : msb<S>(r);
    } else {
        uint32_t x = cpu.xf;
        const uint32_t k = n % (bits + 1);
        for (uint32_t i = 0; i < k; ++i) {
            if (Left) {
                const uint32_t out = msb<S>(r);
                r = ((r << 1) | x) & size_mask<S>();
                x = out;
            } else {
                const uint32_t out = r & 1;
                r = (r >> 1) | (x << (bits - 1));
                x = out;
            }
        }
        cpu.xf = x;
        c = x;
    }
    cpu.cf = c;
    set_nz<S>(r);
    return r;
}

// Register forms: 6 (byte, word) or 8 (long) plus 2 per bit shifted.
template <int K, bool Left, int S, bool CountInRegister>
int op_shift_register(uint32_t op)
{
    const uint32_t field = (op >> 9) & 7;
    const uint32_t n = CountInRegister ? cpu.r[field] & 63 : (field ? field : 8);
    const unsigned dn = op & 7;
    set_d<S>(dn, shift<K, Left, S>(cpu.r[dn], n));
    return (S == 4 ? 8 : 6) + 2 * static_cast<int>(n);
}

// Memory forms: one bit of a word, 8 plus the ea time.
template <int K, bool Left, int M>
int op_shift_memory(uint32_t op)
{
    uint32_t a;
    const uint32_t v = read_ea_at<M, 2>(op & 7, a);
    write_ea_at<M, 2>(op & 7, a, shift<K, Left, 2>(v, 1));
    return 8 + ea_time<M, 2>();
}

template <int K, bool Left, int S>
void bind_register_form()
{
    Pattern p("1110 ---- ---- ----");
    p.set(7, 1, Left).set(8, 2, size_field<S>()).set(11, 2, K);
    bind(Pattern(p).set(10, 1, 0).text, op_shift_register<K, Left, S, false>, 1);
    bind(Pattern(p).set(10, 1, 1).text, op_shift_register<K, Left, S, true>, 1);
}

template <int K, bool Left>
void bind_kind()
{
    bind_register_form<K, Left, 1>();
    bind_register_form<K, Left, 2>();
    bind_register_form<K, Left, 4>();
    for_each_mode<modes_memory_alterable>([&]<int M>() {
        Pattern p("1110 0--- 11-- ----");
        p.set(5, 2, K).set(7, 1, Left);
        bind_ea(p.text, M, op_shift_memory<K, Left, M>, 1 + ea_words<M, 2>());
    });
}

}  // namespace

void bind_shifts()
{
    bind_kind<k_as, true>();
    bind_kind<k_as, false>();
    bind_kind<k_ls, true>();
    bind_kind<k_ls, false>();
    bind_kind<k_rox, true>();
    bind_kind<k_rox, false>();
    bind_kind<k_ro, true>();
    bind_kind<k_ro, false>();
}

}  // namespace m68k
