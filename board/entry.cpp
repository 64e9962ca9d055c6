// The board's two entry points: loading a game and playing one command. The
// only part of the board that talks to the audio output.
#include "board/board.h"
#include "player/audio.h"
#include "romset/romset.h"

void board_load_game(const char* name)
{
    find_game(name);
    load_game_roms();
    audio_alloc_buffer(audio_buffer_frames);
}

// The device is opened only now, after the game was loaded, the CPU reset and
// the chips initialised. The blocking writes of audio_play_buffer are the
// board's only clock.
void board_play(int32_t command)
{
    board_start_play(command);
    audio_set_fill_callback(board_fill_audio);
    audio_open();
    for (;;)
        audio_play_buffer();
}
