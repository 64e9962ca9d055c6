// Arithmetic and logic: ADD, SUB, CMP, AND, OR, EOR with their address,
// immediate and quick forms, ADDX, SUBX, CMPM, NEG, NEGX, NOT, CLR, TST,
// MULU, MULS, DIVU, DIVS.
#include "ops.h"

namespace m68k {
namespace {

// Turns each opcode pattern into a handler specialised at compile time for its operation,
// addressing mode and operand size, so no handler decodes these while it runs. bind_arithmetic
// enters the handlers in the decode table along with each instruction's word count. A handler then
// takes its register numbers from the opcode, reads its operands, sets the flags in cpu, stores
// the result and returns its clock periods. Extension words are consumed from the instruction
// stream in order, so the order of the reads matters. This enum names the operation for the
// templates that ADD, SUB, AND, OR, EOR and CMP share.
enum Op { op_add_k, op_sub_k, op_and_k, op_or_k, op_eor_k, op_cmp_k };

// Works out d op s, so a subtraction is d - s, and sets the flags for size S. Register operands
// arrive unmasked: a byte OR can return bits above bit 7, which is why the flag setters and the
// callers' writes are all given S.
template <int K, int S>
inline uint32_t alu(uint32_t s, uint32_t d)
{
    if constexpr (K == op_add_k) {
        return add_flags<S>(s, d, 0);
    } else if constexpr (K == op_sub_k) {
        return sub_flags<S>(s, d, 0);
    } else if constexpr (K == op_cmp_k) {
        // CMP has its own flag routine because, unlike SUB, it leaves X alone on the 68000. It
        // returns d unchanged, and callers that share a handler with CMP skip the write.
        cmp_flags<S>(s, d);
        return d;
    } else {
        const uint32_t r = K == op_and_k ? (s & d) : K == op_or_k ? (s | d) : (s ^ d);
        set_logic<S>(r);
        return r;
    }
}

// Marks the sources that need no operand read from memory; long operations from them take 2 more
// clock periods, for example 6 + 2 = 8 for ADD.L D1,D0.
template <int M>
constexpr bool register_or_immediate()
{
    return M == m_dn || M == m_an || M == m_imm;
}

// <ea>,Dn: 4 (byte, word) or 6 (long; 8 from a register or immediate) plus the ea time.
template <int K, int M, int S>
int op_alu_to_dn(uint32_t op)
{
    const uint32_t s = read_ea<M, S>(op & 7);
    const unsigned dn = (op >> 9) & 7;
    const uint32_t r = alu<K, S>(s, cpu.r[dn]);
    if constexpr (K != op_cmp_k)
        set_d<S>(dn, r);
    if constexpr (S == 4)
        return (K == op_cmp_k ? 6 : 6 + (register_or_immediate<M>() ? 2 : 0)) + ea_time<M, S>();
    else
        return 4 + ea_time<M, S>();
}

// Dn,<ea>: 8 (byte, word) or 12 (long) plus the ea time; EOR to Dn 4 or 8.
template <int K, int M, int S>
int op_alu_to_ea(uint32_t op)
{
    uint32_t a;
    // The read hands back the operand's address in a and the write reuses it, so the address is
    // not worked out a second time for a mode such as (An)+ or -(An).
    const uint32_t d = read_ea_at<M, S>(op & 7, a);
    write_ea_at<M, S>(op & 7, a, alu<K, S>(cpu.r[(op >> 9) & 7], d));
    if constexpr (M == m_dn)
        return S == 4 ? 8 : 4;
    else
        return (S == 4 ? 12 : 8) + ea_time<M, S>();
}

// ADDA, SUBA, CMPA: the source (a word is sign-extended) against all of An.
template <int K, int M, int S>
int op_alu_address(uint32_t op)
{
    // The source is read before An is used, so with ADDA.L (A0)+,A0 the sum starts from the
    // already incremented A0. Sign extension makes a word source of 0xFFFF count as -1.
    const uint32_t s = sext<S>(read_ea<M, S>(op & 7));
    uint32_t& an = cpu.r[8 + ((op >> 9) & 7)];
    if constexpr (K == op_cmp_k) {
        // The comparison is 32 bits wide even for a word source, hence cmp_flags<4> and not S.
        // ADDA and SUBA, below, touch no flags.
        cmp_flags<4>(s, an);
        return 6 + ea_time<M, S>();
    } else {
        an = K == op_add_k ? an + s : an - s;
        if constexpr (S == 2)
            return 8 + ea_time<M, S>();
        else
            return 6 + (register_or_immediate<M>() ? 2 : 0) + ea_time<M, S>();
    }
}

// #<data>,<ea>: Dn 8 (byte, word) or 16 (long; CMPI 14); memory 12 or 20
// (CMPI 8 or 12) plus the ea time.
template <int K, int M, int S>
int op_alu_immediate(uint32_t op)
{
    // The immediate comes directly after the opcode word, ahead of any extension words of the
    // destination, so it must be fetched before read_ea_at. Swapping the two would mix up their
    // words.
    const uint32_t s = fetch_immediate<S>();
    uint32_t a;
    const uint32_t d = read_ea_at<M, S>(op & 7, a);
    const uint32_t r = alu<K, S>(s, d);
    // CMPI must not write back, not even the same value: a write to memory would reach the board's
    // write handler.
    if constexpr (K != op_cmp_k)
        write_ea_at<M, S>(op & 7, a, r);
    if constexpr (M == m_dn)
        return S == 4 ? (K == op_cmp_k ? 14 : 16) : 8;
    else if constexpr (K == op_cmp_k)
        return (S == 4 ? 12 : 8) + ea_time<M, S>();
    else
        return (S == 4 ? 20 : 12) + ea_time<M, S>();
}

// ADDQ, SUBQ: 1 to 8. To An the whole register changes and no flag.
template <int K, int M, int S>
int op_quick(uint32_t op)
{
    const uint32_t field = (op >> 9) & 7;
    // The three-bit field cannot hold 8, so 0 stands for it: fields 1 to 7 mean themselves.
    const uint32_t s = field ? field : 8;
    if constexpr (M == m_an) {
        uint32_t& an = cpu.r[8 + (op & 7)];
        an = K == op_add_k ? an + s : an - s;
        return 8;
    } else {
        uint32_t a;
        const uint32_t d = read_ea_at<M, S>(op & 7, a);
        write_ea_at<M, S>(op & 7, a, alu<K, S>(s, d));
        if constexpr (M == m_dn)
            return S == 4 ? 8 : 4;
        else
            return (S == 4 ? 12 : 8) + ea_time<M, S>();
    }
}

// ADDX, SUBX: Z is only cleared, so that a multi-precision result tests zero as a whole.
template <bool Add, bool Memory, int S>
int op_addx(uint32_t op)
{
    const unsigned ry = op & 7, rx = (op >> 9) & 7;
    // The flag helpers overwrite Z, so its old value is saved first and combined with the new one
    // below.
    const uint32_t z = cpu.zf;
    uint32_t r;
    if constexpr (Memory) {
        // The source is stepped and read before the destination. When both name the same register,
        // it is decremented twice and the two operands are neighbours in memory.
        cpu.r[8 + ry] -= an_step<S>(ry);
        const uint32_t s = read<S>(cpu.r[8 + ry]);
        cpu.r[8 + rx] -= an_step<S>(rx);
        const uint32_t d = read<S>(cpu.r[8 + rx]);
        r = Add ? add_flags<S>(s, d, cpu.xf) : sub_flags<S>(s, d, cpu.xf);
        write<S>(cpu.r[8 + rx], r);
    } else {
        r = Add ? add_flags<S>(cpu.r[ry], cpu.r[rx], cpu.xf) : sub_flags<S>(cpu.r[ry], cpu.r[rx], cpu.xf);
        set_d<S>(rx, r);
    }
    // Z stays set if it was set before and this part is zero too. If the low long of a 64-bit sum
    // is 5 and the high long 0, the high step leaves Z clear. The program must set Z before the
    // first step.
    cpu.zf = z & cpu.zf;
    if constexpr (Memory)
        return S == 4 ? 30 : 18;
    else
        return S == 4 ? 8 : 4;
}

// Compares (Ay)+ with (Ax)+. The source register is incremented before the destination is read, so
// with the same register twice, two consecutive operands are compared.
template <int S>
int op_cmpm(uint32_t op)
{
    const unsigned ry = op & 7, rx = (op >> 9) & 7;
    const uint32_t s = read<S>(cpu.r[8 + ry]);
    cpu.r[8 + ry] += an_step<S>(ry);
    const uint32_t d = read<S>(cpu.r[8 + rx]);
    cpu.r[8 + rx] += an_step<S>(rx);
    cmp_flags<S>(s, d);
    return S == 4 ? 20 : 12;
}

// NEG, NEGX, NOT, CLR: Dn 4 (byte, word) or 6 (long); memory 8 or 12 plus the ea time.
template <int M, int S>
constexpr int single_operand_time()
{
    if constexpr (M == m_dn)
        return S == 4 ? 6 : 4;
    else
        return (S == 4 ? 12 : 8) + ea_time<M, S>();
}

// Subtracts the operand from zero: sub_flags takes the source first, so d is what is taken away
// and 0 is the destination.
template <int M, int S>
int op_neg(uint32_t op)
{
    uint32_t a;
    const uint32_t d = read_ea_at<M, S>(op & 7, a);
    write_ea_at<M, S>(op & 7, a, sub_flags<S>(d, 0, 0));
    return single_operand_time<M, S>();
}

// Computes 0 - d - X. As in op_addx, the old Z is kept aside and ANDed in, so a chain over several
// words ends with Z set only if all of them gave zero and Z was set at the start.
template <int M, int S>
int op_negx(uint32_t op)
{
    uint32_t a;
    const uint32_t d = read_ea_at<M, S>(op & 7, a);
    const uint32_t z = cpu.zf;
    write_ea_at<M, S>(op & 7, a, sub_flags<S>(d, 0, cpu.xf));
    cpu.zf &= z;
    return single_operand_time<M, S>();
}

template <int M, int S>
int op_not(uint32_t op)
{
    uint32_t a;
    // The complement is 32 bits wide and must be cut to size: byte 0x0F becomes 0xFFFFFFF0, then
    // 0xF0.
    const uint32_t r = ~read_ea_at<M, S>(op & 7, a) & size_mask<S>();
    set_logic<S>(r);
    write_ea_at<M, S>(op & 7, a, r);
    return single_operand_time<M, S>();
}

// CLR reads a memory operand before it writes it, as the 68000 does.
template <int M, int S>
int op_clr(uint32_t op)
{
    uint32_t a;
    // The value is dropped, but the read cannot go: it also supplies the address in a that the
    // write needs.
    read_ea_at<M, S>(op & 7, a);
    write_ea_at<M, S>(op & 7, a, 0);
    set_logic<S>(0);
    return single_operand_time<M, S>();
}

template <int M, int S>
int op_tst(uint32_t op)
{
    set_logic<S>(read_ea<M, S>(op & 7));
    return 4 + ea_time<M, S>();
}

// MULU: 38 + 2 per one bit of the source. MULS: 38 + 2 per change between
// adjacent bits of the source with a zero appended below it.
template <int M, bool Signed>
int op_mul(uint32_t op)
{
    const uint32_t s = read_ea<M, 2>(op & 7);
    uint32_t& d = cpu.r[(op >> 9) & 7];
    uint32_t r, ones;
    if constexpr (Signed) {
        // Multiplying the sign-extended operands modulo 2^32 gives the right signed product, which
        // always fits in 32 bits.
        r = sext16(s) * sext16(d);
        // XOR with the shifted source marks each place where neighbouring bits differ. For 0xFFFF
        // just bit 0 is left, giving 40 clock periods; for 0x5555 all 16 bits are, giving 70.
        ones = static_cast<uint32_t>(__builtin_popcount(((s << 1) ^ s) & 0xffff));
    } else {
        r = s * (d & 0xffff);
        ones = static_cast<uint32_t>(__builtin_popcount(s));
    }
    d = r;
    set_logic<4>(r);
    return 38 + 2 * static_cast<int>(ones) + ea_time<M, 2>();
}

// Division times follow the 68000's microcode: one step per quotient bit
// whose length depends on the partial remainders.
int divu_time(uint32_t dividend, uint32_t divisor)
{
    // The quotient needs more than 16 bits exactly when the high word reaches the divisor: 0x20000
    // / 2 = 0x10000 overflows, 0x1FFFF / 2 = 0xFFFF does not.
    if ((dividend >> 16) >= divisor)
        return 10;
    // Counted in units of two clock periods. Each of the 15 steps adds 0, 1 or 2, so a full
    // division takes from 76 to 136 clock periods.
    int mcycles = 38;
    const uint32_t hdivisor = divisor << 16;
    for (int i = 0; i < 15; ++i) {
        const uint32_t t = dividend;
        dividend <<= 1;
        if (t & 0x80000000u) {
            // The bit shifted out means that the partial remainder exceeds the divisor without a
            // comparison. The 32-bit subtraction wraps to the correct remainder.
            dividend -= hdivisor;
        } else {
            mcycles += 2;
            if (dividend >= hdivisor) {
                dividend -= hdivisor;
                mcycles--;
            }
        }
    }
    return mcycles * 2;
}

// Works on absolute values, with corrections for the signs and for the zero bits of the quotient.
// For 100 / 7 the quotient is 14: the base is 6 + 55 - 1 = 60, bits 15 to 1 hold 12 zeros, and (60
// + 12) * 2 gives 144 clock periods.
int divs_time(uint32_t dividend, uint32_t divisor)
{
    int mcycles = 6;
    const bool dividend_negative = dividend & 0x80000000u;
    const bool divisor_negative = divisor & 0x8000u;
    if (dividend_negative)
        mcycles++;
    const uint32_t adividend = dividend_negative ? 0u - dividend : dividend;
    const uint32_t adivisor = divisor_negative ? (0x10000u - divisor) & 0xffff : divisor;
    // Catches absolute quotients of 0x10000 and up, at 16 or 18 clock periods. Smaller ones that
    // still do not fit in 16 signed bits take the full time, and op_div detects them itself.
    if ((adividend >> 16) >= adivisor)
        return (mcycles + 2) * 2;
    uint32_t aquot = adividend / adivisor;
    mcycles += 55;
    if (!divisor_negative) {
        if (!dividend_negative)
            mcycles--;
        else
            mcycles++;
    }
    // Tests bits 15 down to 1 of the quotient; bit 0 has no effect on the time.
    for (int i = 0; i < 15; ++i) {
        if (!(aquot & 0x8000))
            mcycles++;
        aquot <<= 1;
    }
    return mcycles * 2;
}

// Sets the flags of an overflowed division and passes the time through. Callers return through it
// before they assign Dn, and X is left alone.
int div_overflow(int time)
{
    cpu.vf = 1;
    cpu.cf = 0;
    cpu.nf = 1;
    cpu.zf = 0;
    return time;
}

// DIVU, DIVS: Dn / <ea>.w, remainder in the high word. On overflow Dn stays
// as it was, and the 68000 leaves N set and Z clear. A zero divisor traps
// (38 plus the ea time) with C clear.
template <int M, bool Signed>
int op_div(uint32_t op)
{
    const uint32_t s = read_ea<M, 2>(op & 7);
    uint32_t& d = cpu.r[(op >> 9) & 7];
    if (s == 0) {
        // C must be cleared before exception, which pushes the SR. The operand read has already
        // consumed the extension words, so pc() is the address of the next instruction.
        cpu.cf = 0;
        exception(vector_zero_divide, pc());
        return 38 + ea_time<M, 2>();
    }
    if constexpr (Signed) {
        // The time depends on the old dividend, so it is computed before Dn is overwritten.
        const int time = divs_time(d, s) + ea_time<M, 2>();
        const bool dneg = d & 0x80000000u, sneg = s & 0x8000u;
        // Dividing absolute values as unsigned numbers avoids the host's undefined overflow for
        // 0x80000000 / -1; negating 0x80000000 here yields 0x80000000 again, its correct
        // magnitude.
        const uint32_t ad = dneg ? 0u - d : d;
        const uint32_t as = sneg ? 0x10000u - s : s;
        const uint32_t aq = ad / as, ar = ad % as;
        const uint32_t q = (dneg != sneg) ? 0u - aq : aq;
        // The remainder takes the dividend's sign: -7 / 2 gives quotient -3 and remainder -1,
        // stored as 0xFFFFFFFD.
        const uint32_t rem = dneg ? 0u - ar : ar;
        // The quotient must fit in 16 signed bits.
        if (dneg != sneg ? aq > 0x8000 : aq > 0x7fff)
            return div_overflow(time);
        d = (rem & 0xffff) << 16 | (q & 0xffff);
        set_logic<2>(q);
        return time;
    } else {
        const int time = divu_time(d, s) + ea_time<M, 2>();
        const uint32_t q = d / s;
        if (q > 0xffff)
            return div_overflow(time);
        // Remainder and quotient are both formed from the old Dn before the store: 7 / 2 leaves
        // 0x00010003. The flags then describe the quotient alone.
        d = (d % s) << 16 | q;
        set_logic<2>(q);
        return time;
    }
}

// Binds the forms whose size field is 0 to 2. Size bits 11 belong to other instructions, such as
// those in bind_arithmetic. bind aborts on a double binding, so the mode sets here must leave out
// slots that other instructions use.
template <int S>
void bind_alu_size()
{
    constexpr uint32_t sz = size_field<S>();
    for_each_mode<modes_all>([&]<int M>() {
        constexpr int w = 1 + ea_words<M, S>();
        // Byte operations cannot use An as a source. This is a plain if, so the handlers for that
        // case are still instantiated and must compile even though they are never bound.
        if (!(S == 1 && M == m_an)) {
            bind_ea(Pattern("1101 ---0 ---- ----").set(8, 2, sz).text, M, op_alu_to_dn<op_add_k, M, S>, w);
            bind_ea(Pattern("1001 ---0 ---- ----").set(8, 2, sz).text, M, op_alu_to_dn<op_sub_k, M, S>, w);
            bind_ea(Pattern("1011 ---0 ---- ----").set(8, 2, sz).text, M, op_alu_to_dn<op_cmp_k, M, S>, w);
        }
        if (M != m_an) {
            bind_ea(Pattern("1100 ---0 ---- ----").set(8, 2, sz).text, M, op_alu_to_dn<op_and_k, M, S>, w);
            bind_ea(Pattern("1000 ---0 ---- ----").set(8, 2, sz).text, M, op_alu_to_dn<op_or_k, M, S>, w);
        }
    });
    // Register modes are left out because their slots encode other instructions, among them ADDX
    // and SUBX, bound below.
    for_each_mode<modes_memory_alterable>([&]<int M>() {
        constexpr int w = 1 + ea_words<M, S>();
        bind_ea(Pattern("1101 ---1 ---- ----").set(8, 2, sz).text, M, op_alu_to_ea<op_add_k, M, S>, w);
        bind_ea(Pattern("1001 ---1 ---- ----").set(8, 2, sz).text, M, op_alu_to_ea<op_sub_k, M, S>, w);
        bind_ea(Pattern("1100 ---1 ---- ----").set(8, 2, sz).text, M, op_alu_to_ea<op_and_k, M, S>, w);
        bind_ea(Pattern("1000 ---1 ---- ----").set(8, 2, sz).text, M, op_alu_to_ea<op_or_k, M, S>, w);
    });
    for_each_mode<modes_data_alterable>([&]<int M>() {
        constexpr int w = 1 + ea_words<M, S>();
        // The immediate adds one word, or two for a long, and a byte still takes a whole word. A
        // count that is too low would let the handler fetch beyond the words the run loop has
        // checked.
        constexpr int wi = w + (S == 4 ? 2 : 1);
        bind_ea(Pattern("1011 ---1 ---- ----").set(8, 2, sz).text, M, op_alu_to_ea<op_eor_k, M, S>, w);
        bind_ea(Pattern("0000 0000 ---- ----").set(8, 2, sz).text, M, op_alu_immediate<op_or_k, M, S>, wi);
        bind_ea(Pattern("0000 0010 ---- ----").set(8, 2, sz).text, M, op_alu_immediate<op_and_k, M, S>, wi);
        bind_ea(Pattern("0000 0100 ---- ----").set(8, 2, sz).text, M, op_alu_immediate<op_sub_k, M, S>, wi);
        bind_ea(Pattern("0000 0110 ---- ----").set(8, 2, sz).text, M, op_alu_immediate<op_add_k, M, S>, wi);
        bind_ea(Pattern("0000 1010 ---- ----").set(8, 2, sz).text, M, op_alu_immediate<op_eor_k, M, S>, wi);
        bind_ea(Pattern("0000 1100 ---- ----").set(8, 2, sz).text, M, op_alu_immediate<op_cmp_k, M, S>, wi);
        bind_ea(Pattern("0100 0000 ---- ----").set(8, 2, sz).text, M, op_negx<M, S>, w);
        bind_ea(Pattern("0100 0010 ---- ----").set(8, 2, sz).text, M, op_clr<M, S>, w);
        bind_ea(Pattern("0100 0100 ---- ----").set(8, 2, sz).text, M, op_neg<M, S>, w);
        bind_ea(Pattern("0100 0110 ---- ----").set(8, 2, sz).text, M, op_not<M, S>, w);
        bind_ea(Pattern("0100 1010 ---- ----").set(8, 2, sz).text, M, op_tst<M, S>, w);
    });
    for_each_mode<modes_alterable>([&]<int M>() {
        if (S == 1 && M == m_an)
            return;
        constexpr int w = 1 + ea_words<M, S>();
        bind_ea(Pattern("0101 ---0 ---- ----").set(8, 2, sz).text, M, op_quick<op_add_k, M, S>, w);
        bind_ea(Pattern("0101 ---1 ---- ----").set(8, 2, sz).text, M, op_quick<op_sub_k, M, S>, w);
    });
    bind(Pattern("1101 ---1 --00 0---").set(8, 2, sz).text, op_addx<true, false, S>, 1);
    bind(Pattern("1101 ---1 --00 1---").set(8, 2, sz).text, op_addx<true, true, S>, 1);
    bind(Pattern("1001 ---1 --00 0---").set(8, 2, sz).text, op_addx<false, false, S>, 1);
    bind(Pattern("1001 ---1 --00 1---").set(8, 2, sz).text, op_addx<false, true, S>, 1);
    // CMPM occupies the address-register slots of the EOR pattern, which is why EOR is bound for
    // data modes alone.
    bind(Pattern("1011 ---1 --00 1---").set(8, 2, sz).text, op_cmpm<S>, 1);
}

}  // namespace

// Binds this group's opcodes. It must run once per table, since a second pass would bind the same
// opcodes again and abort.
void bind_arithmetic()
{
    bind_alu_size<1>();
    bind_alu_size<2>();
    bind_alu_size<4>();
    // In the address forms the size field is 11 and bit 8 chooses word or long. The word count
    // follows the source size, as a long immediate takes one word more.
    for_each_mode<modes_all>([&]<int M>() {
        bind_ea("1101 ---0 11-- ----", M, op_alu_address<op_add_k, M, 2>, 1 + ea_words<M, 2>());
        bind_ea("1101 ---1 11-- ----", M, op_alu_address<op_add_k, M, 4>, 1 + ea_words<M, 4>());
        bind_ea("1001 ---0 11-- ----", M, op_alu_address<op_sub_k, M, 2>, 1 + ea_words<M, 2>());
        bind_ea("1001 ---1 11-- ----", M, op_alu_address<op_sub_k, M, 4>, 1 + ea_words<M, 4>());
        bind_ea("1011 ---0 11-- ----", M, op_alu_address<op_cmp_k, M, 2>, 1 + ea_words<M, 2>());
        bind_ea("1011 ---1 11-- ----", M, op_alu_address<op_cmp_k, M, 4>, 1 + ea_words<M, 4>());
    });
    // The source is a word in all four, whatever the width of the result, and An is not allowed.
    // Bit 8 chooses unsigned or signed.
    for_each_mode<modes_data>([&]<int M>() {
        bind_ea("1100 ---0 11-- ----", M, op_mul<M, false>, 1 + ea_words<M, 2>());
        bind_ea("1100 ---1 11-- ----", M, op_mul<M, true>, 1 + ea_words<M, 2>());
        bind_ea("1000 ---0 11-- ----", M, op_div<M, false>, 1 + ea_words<M, 2>());
        bind_ea("1000 ---1 11-- ----", M, op_div<M, true>, 1 + ea_words<M, 2>());
    });
}

}  // namespace m68k
