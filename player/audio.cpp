// OSS audio output on /dev/dsp. The blocking write of each buffer is the only
// thing that paces the whole player: there is no timer.
#include "player/audio.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/soundcard.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int audio_fd = -1;
int16_t* audio_buffer = nullptr;
int audio_buffer_bytes = 0;
fill_callback audio_fill_callback = nullptr;

constexpr int bytes_per_frame = 4;  // two signed 16-bit samples, left first
constexpr int output_rate = 48000;

}  // namespace

void audio_alloc_buffer(int frames)
{
    // Never left uninitialised on purpose: the fill callback writes every
    // sample before each write. A count whose byte size does not fit an int
    // cannot be allocated either.
    void* block = nullptr;
    if (frames >= 0 && frames <= INT_MAX / bytes_per_frame)
        block = std::malloc(static_cast<size_t>(frames) * bytes_per_frame);
    if (block == nullptr) {
        std::fprintf(stderr, "Not enough memory for the audio buffer of %d frames\n", frames);
        std::exit(1);
    }
    audio_buffer = static_cast<int16_t*>(block);
    audio_buffer_bytes = frames * bytes_per_frame;
}

void audio_set_fill_callback(fill_callback fn)
{
    audio_fill_callback = fn;
}

void audio_open()
{
    audio_fd = open("/dev/dsp", O_RDWR);
    if (audio_fd < 0) {
        std::perror("open /dev/dsp");
        std::exit(1);
    }

    // What the driver writes back after the format and channel requests is
    // not looked at: the same 16-bit stereo frames are written whatever it
    // answers. Only the rate is read back and compared.
    int value = AFMT_S16_LE;
    if (ioctl(audio_fd, SOUND_PCM_WRITE_BITS, &value) == -1) {
        std::perror("ioctl SOUND_PCM_WRITEBITS");
        std::exit(2);
    }
    value = 2;
    if (ioctl(audio_fd, SOUND_PCM_WRITE_CHANNELS, &value) == -1) {
        std::perror("ioctl SOUND_PCM_WRITE_CHANNELS");
        std::exit(1);
    }
    value = output_rate;
    if (ioctl(audio_fd, SOUND_PCM_WRITE_RATE, &value) == -1) {
        std::perror("ioctl SOUND_PCM_WRITE_RATE");
        std::exit(1);
    }
    if (ioctl(audio_fd, SOUND_PCM_READ_RATE, &value) == -1) {
        std::perror("ioctl SOUND_PCM_READ_RATE");
        std::exit(1);
    }
    if (value != output_rate) {
        std::fprintf(stderr, "Your sound card can't do 48Khz, get a real one.\n");
        std::exit(1);
    }
}

void audio_play_buffer()
{
    audio_fill_callback(0, audio_buffer);

    // A partial write goes on with the rest of the same buffer; the next fill
    // comes only once all of it is out. A write that takes 0 bytes is simply
    // tried again, without a bound: a blocking device does not do that.
    const char* bytes = reinterpret_cast<const char*>(audio_buffer);
    int written = 0;
    while (written < audio_buffer_bytes) {
        ssize_t result = write(audio_fd, bytes + written,
                               static_cast<size_t>(audio_buffer_bytes - written));
        if (result < 0) {
            std::perror("write sound");
            std::exit(1);
        }
        written += static_cast<int>(result);
    }
}

void audio_free_buffer()
{
    std::free(audio_buffer);
    audio_buffer = nullptr;
    audio_buffer_bytes = 0;
}

void audio_close()
{
    close(audio_fd);
    audio_fd = -1;
}
