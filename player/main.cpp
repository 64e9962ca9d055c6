// The player's entry: reads the command line, starts the board in its fixed
// order and hands over to the play loop, which never returns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "k054539/k054539.h"

namespace {

// strtol with base 0 (decimal, 0x hexadecimal, 0 octal; text without digits
// reads as 0, trailing characters are ignored), held to a signed 32-bit value:
// long is 64 bits wide here, so a number beyond that range takes its nearest end.
int32_t read_number(const char* text)
{
    long value = std::strtol(text, nullptr, 0);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        // A program started with an empty argument vector has no argv[0].
        const char* self = argc > 0 && argv[0] != nullptr ? argv[0] : "pcm-board-player";
        std::fprintf(stderr, "Usage:\n%s <gamename> <bank number> <sound number>\n", self);
        std::exit(1);
    }

    board_load_game(argv[1]);
    board_cpu_setup();
    k054539_init();

    // The numbers are read only now: a bad number never stops the program, it
    // only selects another command. Neither is masked, so a sound above 255
    // spills into the bank's bits; the sum wraps at 32 bits.
    int32_t bank = read_number(argv[2]);
    int32_t sound = read_number(argv[3]);
    uint32_t command = (static_cast<uint32_t>(bank) << 8) + static_cast<uint32_t>(sound);
    board_play(static_cast<int32_t>(command));
}
