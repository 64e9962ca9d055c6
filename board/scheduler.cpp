// The board's clock. Each tick runs the 68000 for 25000 cycles, requests the
// tick interrupt, renders 98 samples of both chips and mixes them; the 35th
// tick after play starts posts the sound command in its middle.
#include "board/board.h"
#include "k054539/k054539.h"
#include "romset/romset.h"

namespace {

constexpr int latch_command = 8;             // latch registers 8-11 take the command, LSB first

// The command's four bytes go into the latch between two runs, most
// significant first, so the sound program finds all of them when it takes
// the command interrupt.
void post_command(int32_t command)
{
    uint32_t bits = static_cast<uint32_t>(command);
    for (int byte = 3; byte >= 0; byte--)
        sound_latch[latch_command + byte] = static_cast<uint8_t>(bits >> (8 * byte));
}

void run_tick()
{
    if (command_tick >= 0)
        command_tick++;
    if (command_tick == command_post_tick) {
        board_run_cycles(command_lead_cycles);
        post_command(pending_command);
        pending_command = 0;
        board_irq_command();
        board_run_cycles(command_tail_cycles);
        command_tick = -1;
    } else {
        board_run_cycles(tick_cycles);
    }
    board_irq_tick();
    k054539_render(0, &chip_outputs[0], tick_frames);
    k054539_render(1, &chip_outputs[1], tick_frames);
}

}  // namespace

int32_t pending_command = 0;
int32_t command_tick = 0;
int16_t chip_out_buffers[4][tick_frames];
chip_output_pair chip_outputs[2];

void board_start_play(int32_t command)
{
    chip_outputs[0] = {chip_out_buffers[0], chip_out_buffers[1]};
    chip_outputs[1] = {chip_out_buffers[2], chip_out_buffers[3]};
    pending_command = command;
    command_tick = 0;
}

// The board adds the two chips and doubles the sum in 16 bits: loud passages
// wrap around rather than clip, as on the hardware.
void board_mix_tick(int16_t* out)
{
    const int16_t* left0 = chip_out_buffers[0];
    const int16_t* right0 = chip_out_buffers[1];
    const int16_t* left1 = chip_out_buffers[2];
    const int16_t* right1 = chip_out_buffers[3];
    for (int j = 0; j < tick_frames; j++) {
        uint32_t left = static_cast<uint32_t>(left0[j]) + static_cast<uint32_t>(left1[j]);
        uint32_t right = static_cast<uint32_t>(right0[j]) + static_cast<uint32_t>(right1[j]);
        out[2 * j] = static_cast<int16_t>(static_cast<uint16_t>(left << 1));
        out[2 * j + 1] = static_cast<int16_t>(static_cast<uint16_t>(right << 1));
    }
}

void board_fill_audio(int, int16_t* out)
{
    for (int i = 0; i < buffer_ticks; i++) {
        run_tick();
        board_mix_tick(out + 2 * tick_frames * i);
    }
}
