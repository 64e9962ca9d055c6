// Instruction handlers and the decode table.
#pragma once
#include <cstdint>
#include <utility>

#include "ea.h"

namespace m68k {

// Carries out one instruction whose opcode word has been fetched; returns its
// clock periods (exception processing that it causes included).
using Handler = int (*)(uint32_t opcode);

extern Handler decode_table[65536];
// Words of each instruction, opcode included: the run loop checks that they
// all lie in the fetch window before the instruction starts.
extern uint8_t instruction_words[65536];

// Binds every opcode that matches `pattern`: 16 characters of '0', '1' or
// '-' (free bit), spaces ignored, most significant bit first. Aborts when an
// opcode is bound twice.
void bind(const char* pattern, Handler handler, int words);
// As bind, with the low six bits (an effective-address field) set to `mode`.
void bind_ea(const char* pattern, int mode, Handler handler, int words);

// Calls f.template operator()<M>() for every mode M in the set.
template <uint32_t Set, typename F>
void for_each_mode(F&& f)
{
    [&]<int... M>(std::integer_sequence<int, M...>) {
        (
            [&] {
                if constexpr (((Set >> M) & 1) != 0)
                    f.template operator()<M>();
            }(),
            ...);
    }(std::make_integer_sequence<int, mode_count>{});
}

// The standard 2-bit size field: 0 byte, 1 word, 2 long.
template <int S>
constexpr int size_field()
{
    return S == 1 ? 0 : S == 2 ? 1 : 2;
}

// An opcode pattern with its spaces removed: text[0] is bit 15. set() writes
// `count` bits of `bits`, most significant first, from text[at] on.
struct Pattern {
    char text[17];
    Pattern(const char* p);
    Pattern& set(int at, int count, uint32_t bits);
};

// Fills decode_table and instruction_words once (decode.cpp).
void build_decode_table();
// True when `opcode` is bound to the illegal-instruction handler.
bool is_illegal_slot(uint32_t opcode);

// Binders of each group of instructions.
void bind_moves();
void bind_arithmetic();
void bind_shifts();
void bind_bits();
void bind_bcd();
void bind_flow();
void bind_system();

// Exception processing (exceptions.cpp). Pushes `stacked_pc` and the SR, enters
// supervisor mode with trace off and jumps through `vector`.
void exception(uint32_t vector, uint32_t stacked_pc);
// The exceptions of an instruction that is not carried out (illegal, line A,
// line F, privilege violation): the stacked PC is the instruction's address,
// and no trace follows. Return their clock periods.
int illegal_instruction(uint32_t vector);
int privilege_violation();
// The trace exception after a traced instruction; returns its clock periods.
int trace_exception();
// Takes the waiting requests of the unmasked levels, in ascending order, each
// for 44 clock periods from the count left; false when a vector is not fetchable.
bool accept_interrupts();

constexpr uint32_t vector_illegal = 4;
constexpr uint32_t vector_zero_divide = 5;
constexpr uint32_t vector_chk = 6;
constexpr uint32_t vector_trapv = 7;
constexpr uint32_t vector_privilege = 8;
constexpr uint32_t vector_trace = 9;
constexpr uint32_t vector_line_a = 10;
constexpr uint32_t vector_line_f = 11;
constexpr uint32_t vector_trap0 = 32;

}  // namespace m68k
