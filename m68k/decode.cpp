// The decode table: 65536 plain function pointers, filled once from the bit
// patterns of the instruction encodings. Every slot that no pattern binds is
// an illegal instruction (line A and line F have their own exceptions).
#include <cstdio>
#include <cstdlib>

#include "ops.h"

namespace m68k {

// Binding expands textual bit patterns into two parallel arrays indexed by the whole opcode word,
// one for handlers and one for word counts. While the table is being built, a null handler means a
// free slot, which is how a clash between two patterns is caught.
Handler decode_table[65536];
uint8_t instruction_words[65536];

namespace {

int op_illegal(uint32_t) { return illegal_instruction(vector_illegal); }
int op_line_a(uint32_t) { return illegal_instruction(vector_line_a); }
int op_line_f(uint32_t) { return illegal_instruction(vector_line_f); }

}  // namespace

Pattern::Pattern(const char* p)
{
    int n = 0;
    for (; *p && n < 16; ++p)
        if (*p != ' ')
            text[n++] = *p;
    if (n != 16) {
        std::fprintf(stderr, "m68k: bad opcode pattern\n");
        std::abort();
    }
    text[16] = 0;
}

// Writes the most significant bit first from character `at`, which is opcode bit 15 - at: set(10,
// 3, 5) puts 101 in bits 5 to 3.
Pattern& Pattern::set(int at, int count, uint32_t bits)
{
    for (int i = 0; i < count; ++i)
        text[at + i] = ((bits >> (count - 1 - i)) & 1) ? '1' : '0';
    return *this;
}

void bind(const char* pattern, Handler handler, int words)
{
    const Pattern p(pattern);
    uint32_t fixed_mask = 0, fixed_bits = 0;
    for (int i = 0; i < 16; ++i) {
        const uint32_t bit = 0x8000u >> i;
        // Any character but '-' fixes its bit, and only '1' fixes it to one.
        if (p.text[i] != '-') {
            fixed_mask |= bit;
            if (p.text[i] == '1')
                fixed_bits |= bit;
        }
    }
    // Visit every combination of the free bits.
    const uint32_t free_mask = ~fixed_mask & 0xffff;
    uint32_t x = 0;
    do {
        const uint32_t op = fixed_bits | x;
        if (decode_table[op]) {
            std::fprintf(stderr, "m68k: opcode %04x bound twice\n", op);
            std::abort();
        }
        decode_table[op] = handler;
        instruction_words[op] = static_cast<uint8_t>(words);
        // The borrow skips the fixed positions: with free_mask 5, x runs 0, 1, 4, 5 and wraps to
        // 0, ending the loop.
        x = (x - free_mask) & free_mask;
    } while (x != 0);
}

void bind_ea(const char* pattern, int mode, Handler handler, int words)
{
    Pattern p(pattern);
    if (mode < 7) {
        p.set(10, 3, static_cast<uint32_t>(mode));
    } else {
        // Mode 9 becomes mode field 7, register field 2.
        p.set(10, 3, 7);
        p.set(13, 3, static_cast<uint32_t>(mode - 7));
    }
    bind(p.text, handler, words);
}

void build_decode_table()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    bind_moves();
    bind_arithmetic();
    bind_shifts();
    bind_bits();
    bind_bcd();
    bind_flow();
    bind_system();
    bind("1010 ---- ---- ----", op_line_a, 1);
    bind("1111 ---- ---- ----", op_line_f, 1);
    // Must follow every bind, which would abort on a slot already filled here.
    for (uint32_t op = 0; op < 65536; ++op) {
        if (!decode_table[op]) {
            decode_table[op] = op_illegal;
            instruction_words[op] = 1;
        }
    }
}

// False for line A and line F opcodes, which have their own handlers.
bool is_illegal_slot(uint32_t opcode) { return decode_table[opcode & 0xffff] == op_illegal; }

}  // namespace m68k
