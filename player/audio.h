// OSS audio output on /dev/dsp: 16-bit signed little-endian stereo at 48000 Hz.
#pragma once
#include <cstdint>

// Fills the whole buffer (frames x 2 samples, left first); the int means nothing.
using fill_callback = void (*)(int, int16_t*);

void audio_alloc_buffer(int frames);        // buffer of frames x 4 bytes; exits when it cannot
void audio_set_fill_callback(fill_callback fn);  // the function every audio_play_buffer calls once
void audio_open();                          // opens and configures /dev/dsp or exits
void audio_play_buffer();                   // one fill, then writes the whole buffer
void audio_free_buffer();                   // releases the buffer; nothing in the player calls it
void audio_close();                         // closes the device; nothing in the player calls it
