// The host-port device: a command/status register and a data register through
// which a sound program uploads words or bytes. Nothing on the board reads
// the uploads back; the device only has to accept every sequence.
#include "board/board.h"

namespace {

enum host_command : uint8_t {
    command_words = 0xF0,    // sequential 32-bit words, most significant byte first
    command_indexed = 0xF4,  // records of a position byte and a word
    command_bytes = 0xF8,    // sequential bytes
    command_read = 0xFC,     // data reads return the bytes of host_acc
    command_hook = 0xFE,
};

constexpr int32_t first_shift = 3;     // the next byte fills bits 24-31
constexpr int32_t expect_position = -1;

// Counts wrap instead of overflowing: a program may write data bytes for ever.
inline int32_t wrapping_increment(int32_t n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(n) + 1);
}

void start_word()
{
    host_shift = first_shift;
    host_acc = 0;
}

// Merges one data byte into host_acc; true when it completed the word.
bool merge_byte(uint8_t value)
{
    host_acc |= static_cast<uint32_t>(value) << (8 * host_shift);
    host_shift--;
    if (host_shift >= 0)
        return false;
    host_shift = first_shift;
    return true;
}

}  // namespace

uint8_t host_mode = 0;
uint8_t host_bytes[host_bytes_size];
uint32_t host_words[host_words_size];
int32_t host_index = 0;
int32_t host_shift = 0;
uint32_t host_acc = 0;
int32_t host_access_count = 0;

[[gnu::weak]] void board_hook_host_fe() {}

void host_port_write_command(uint8_t value)
{
    host_access_count = 0;
    host_mode = value;
    switch (value) {
    case command_words:
    case command_bytes:
        host_index = 0;
        start_word();
        break;
    case command_indexed:
        host_index = expect_position;
        start_word();
        break;
    case command_read:
        start_word();
        break;
    case command_hook:
        board_hook_host_fe();
        break;
    default:
        break;
    }
}

void host_port_write_data(uint8_t value)
{
    switch (host_mode) {
    case command_words:
        if (merge_byte(value)) {
            // Words past the end of the area are dropped and the position
            // stays at the end.
            if (host_index < host_words_size)
                host_words[host_index++] = host_acc;
            host_acc = 0;
        }
        break;
    case command_indexed:
        if (host_index == expect_position) {
            host_index = value;  // 0..255 always names one of the 256 words
        } else if (merge_byte(value)) {
            host_words[host_index] = host_acc;
            host_acc = 0;
            host_index = expect_position;
        }
        break;
    case command_bytes:
        if (host_index < host_bytes_size)
            host_bytes[host_index++] = value;
        break;
    default:
        host_access_count = wrapping_increment(host_access_count);
        break;
    }
}

uint8_t host_port_read_status()
{
    host_access_count = 0;
    return 1;
}

uint8_t host_port_read_data()
{
    host_access_count = 0;
    if (host_mode != command_read)
        return 0;
    uint8_t byte = static_cast<uint8_t>(host_acc >> (8 * host_shift));
    host_shift--;
    if (host_shift < 0)
        host_shift = first_shift;
    return byte;
}

void host_port_clear_mode()
{
    host_mode = 0;
}
