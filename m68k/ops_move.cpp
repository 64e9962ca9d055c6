// Data movement: MOVE, MOVEA, MOVEQ, MOVEM, MOVEP, LEA, PEA, EXG, SWAP, EXT.
#include "ops.h"

namespace m68k {
namespace {

// MOVE destination times (clock periods) by destination mode, byte/word and long.
constexpr uint8_t move_dst_bw[mode_count] = {0, 0, 4, 4, 4, 8, 10, 8, 12, 0, 0, 0};
constexpr uint8_t move_dst_l[mode_count] = {0, 0, 8, 8, 8, 12, 14, 12, 16, 0, 0, 0};

// The source is read in full before the destination is touched, so the source's extension words
// are consumed first, and an (An)+ or -(An) source has already changed An when the destination
// uses the same register.
template <int SM, int DM, int S>
int op_move(uint32_t op)
{
    const uint32_t v = read_ea<SM, S>(op & 7);
    set_logic<S>(v);
    write_ea<DM, S>((op >> 9) & 7, v);
    return 4 + ea_time<SM, S>() + (S == 4 ? move_dst_l[DM] : move_dst_bw[DM]);
}

template <int SM, int S>
int op_movea(uint32_t op)
{
    // A word source fills the whole address register by sign: 0x8000 loads 0xffff8000. Unlike
    // op_move, no flags are set.
    cpu.r[8 + ((op >> 9) & 7)] = sext<S>(read_ea<SM, S>(op & 7));
    return 4 + ea_time<SM, S>();
}

int op_moveq(uint32_t op)
{
    const uint32_t v = sext8(op & 0xff);
    cpu.r[(op >> 9) & 7] = v;
    set_logic<4>(v);
    return 4;
}

// MOVEM times: base by mode, plus 4 (word) or 8 (long) per register.
constexpr uint8_t movem_to_regs[mode_count] = {0, 0, 12, 12, 0, 16, 18, 16, 20, 16, 18, 0};
constexpr uint8_t movem_to_mem[mode_count] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0};

template <int M, int S>
int op_movem_to_mem(uint32_t op)
{
    // The register list comes straight after the opcode, so it must be fetched before ea_address
    // consumes the extension words of the mode.
    const uint32_t list = fetch_word();
    const unsigned reg = op & 7;
    int n = 0;
    if constexpr (M == m_predec) {
        // The list is reversed: bit 0 is A7. The address register itself is
        // stored with its value from before the instruction.
        uint32_t a = cpu.r[8 + reg];
        // Each pass clears the lowest set bit, and the loop ends at zero, so __builtin_ctz never
        // gets 0. A list of 0x8001 writes A7 first and then D0 below it, which leaves the
        // registers in ascending order in memory.
        for (uint32_t bits = list; bits; bits &= bits - 1) {
            a -= S;
            write<S>(a, cpu.r[15 - __builtin_ctz(bits)]);
            ++n;
        }
        cpu.r[8 + reg] = a;
    } else {
        uint32_t a = ea_address<M, S>(reg);
        for (uint32_t bits = list; bits; bits &= bits - 1) {
            write<S>(a, cpu.r[__builtin_ctz(bits)]);
            a += S;
            ++n;
        }
    }
    // Three longs to (An) take 8 + 3 * 8 = 32; an empty list costs the base time alone.
    return movem_to_mem[M] + n * (S == 4 ? 8 : 4);
}

template <int M, int S>
int op_movem_to_regs(uint32_t op)
{
    const uint32_t list = fetch_word();
    const unsigned reg = op & 7;
    // The address is kept in a local copy, so loading the base register from the list does not
    // disturb the reads that follow.
    uint32_t a = (M == m_postinc) ? cpu.r[8 + reg] : ea_address<M, S>(reg);
    int n = 0;
    for (uint32_t bits = list; bits; bits &= bits - 1) {
        // Word loads are sign-extended to 32 bits, for data registers as well as address
        // registers.
        cpu.r[__builtin_ctz(bits)] = sext<S>(read<S>(a));
        a += S;
        ++n;
    }
    // The 68000 reads one more word after the last register.
    read<2>(a);
    // Written last, so the final address replaces any value the list loaded into this register.
    // The extra word read is not counted in it.
    if constexpr (M == m_postinc)
        cpu.r[8 + reg] = a;
    return movem_to_regs[M] + n * (S == 4 ? 8 : 4);
}

// MOVEP: bytes at every other address, most significant first.
template <int S, bool ToMemory>
int op_movep(uint32_t op)
{
    uint32_t a = cpu.r[8 + (op & 7)] + sext16(fetch_word());
    const unsigned dn = (op >> 9) & 7;
    if constexpr (ToMemory) {
        // A long uses shifts 24, 16, 8, 0 at a, a+2, a+4, a+6; a word uses only 8 and 0.
        for (int shift = S * 8 - 8; shift >= 0; shift -= 8, a += 2)
            write<1>(a, (cpu.r[dn] >> shift) & 0xff);
    } else {
        uint32_t v = 0;
        for (int i = 0; i < S; ++i, a += 2)
            v = v << 8 | read<1>(a);
        set_d<S>(dn, v);
    }
    return S == 4 ? 24 : 16;
}

// Full instruction times with the address calculation included, so op_lea and op_pea add no
// ea_time.
constexpr uint8_t lea_time[mode_count] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0};
constexpr uint8_t pea_time[mode_count] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0};

template <int M>
int op_lea(uint32_t op)
{
    cpu.r[8 + ((op >> 9) & 7)] = ea_address<M, 4>(op & 7);
    return lea_time[M];
}

template <int M>
int op_pea(uint32_t op)
{
    // The address is worked out before the push moves A7, so PEA (A7) pushes the old A7.
    push_long(ea_address<M, 4>(op & 7));
    return pea_time[M];
}

// EXG: opmode 01000 Dx,Dy; 01001 Ax,Ay; 10001 Dx,Ay.
template <unsigned X, unsigned Y>
int op_exg(uint32_t op)
{
    // X and Y are offsets into cpu.r: 0 selects the data registers, 8 the address registers.
    uint32_t& x = cpu.r[X + ((op >> 9) & 7)];
    uint32_t& y = cpu.r[Y + (op & 7)];
    const uint32_t t = x;
    x = y;
    y = t;
    return 6;
}

int op_swap(uint32_t op)
{
    uint32_t& d = cpu.r[op & 7];
    d = d << 16 | d >> 16;
    set_logic<4>(d);
    return 4;
}

int op_ext_w(uint32_t op)
{
    // Only the low word is replaced: 0x12345680 becomes 0x1234ff80, with N taken from the word
    // result.
    const uint32_t v = sext8(cpu.r[op & 7]);
    set_d<2>(op & 7, v);
    set_logic<2>(v);
    return 4;
}

int op_ext_l(uint32_t op)
{
    const uint32_t v = sext16(cpu.r[op & 7]);
    cpu.r[op & 7] = v;
    set_logic<4>(v);
    return 4;
}

template <int S>
void bind_move_size(const char* pattern)
{
    for_each_mode<modes_all>([&]<int SM>() {
        if (S == 1 && SM == m_an)
            return;
        // A destination mode below 7 leaves the register field open. The others share mode field 7
        // and are told apart by the register field, so DM 8 sets mode 111, register 001.
        for_each_mode<modes_data_alterable>([&]<int DM>() {
            Pattern p(pattern);
            if (DM < 7)
                p.set(7, 3, DM);
            else
                p.set(7, 3, 7).set(4, 3, DM - 7);
            bind_ea(p.text, SM, op_move<SM, DM, S>, 1 + ea_words<SM, S>() + ea_words<DM, S>());
        });
        // Destination mode 1 is MOVEA, which has no byte form.
        if constexpr (S != 1) {
            Pattern p(pattern);
            p.set(7, 3, 1);
            bind_ea(p.text, SM, op_movea<SM, S>, 1 + ea_words<SM, S>());
        }
    });
}

}  // namespace

void bind_moves()
{
    bind_move_size<1>("0001 ---- ---- ----");
    bind_move_size<2>("0011 ---- ---- ----");
    bind_move_size<4>("0010 ---- ---- ----");
    bind("0111 ---0 ---- ----", op_moveq, 1);

    for_each_mode<modes_control_alterable | 1u << m_predec>([&]<int M>() {
        bind_ea("0100 1000 10-- ----", M, op_movem_to_mem<M, 2>, 2 + ea_words<M, 2>());
        bind_ea("0100 1000 11-- ----", M, op_movem_to_mem<M, 4>, 2 + ea_words<M, 4>());
    });
    for_each_mode<modes_control | 1u << m_postinc>([&]<int M>() {
        bind_ea("0100 1100 10-- ----", M, op_movem_to_regs<M, 2>, 2 + ea_words<M, 2>());
        bind_ea("0100 1100 11-- ----", M, op_movem_to_regs<M, 4>, 2 + ea_words<M, 4>());
    });

    // The mode field 001 keeps these apart from the dynamic bit instructions, which share the 0000
    // ---1 opcodes but take no address register operand.
    bind("0000 ---1 0000 1---", op_movep<2, false>, 2);
    bind("0000 ---1 0100 1---", op_movep<4, false>, 2);
    bind("0000 ---1 1000 1---", op_movep<2, true>, 2);
    bind("0000 ---1 1100 1---", op_movep<4, true>, 2);

    for_each_mode<modes_control>([&]<int M>() {
        bind_ea("0100 ---1 11-- ----", M, op_lea<M>, 1 + ea_words<M, 4>());
        bind_ea("0100 1000 01-- ----", M, op_pea<M>, 1 + ea_words<M, 4>());
    });

    bind("1100 ---1 0100 0---", op_exg<0, 0>, 1);
    bind("1100 ---1 0100 1---", op_exg<8, 8>, 1);
    bind("1100 ---1 1000 1---", op_exg<0, 8>, 1);
    // SWAP and EXT occupy the data register slots of the PEA and MOVEM-to-memory patterns, which
    // those instructions leave free.
    bind("0100 1000 0100 0---", op_swap, 1);
    bind("0100 1000 1000 0---", op_ext_w, 1);
    bind("0100 1000 1100 0---", op_ext_l, 1);
}

}  // namespace m68k
