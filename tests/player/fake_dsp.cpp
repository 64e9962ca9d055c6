// A stand-in for the OSS device, preloaded into the player under test: it
// takes the place of "/dev/dsp", answers the four ioctls the player makes and
// records the byte stream written to it. Everything else passes through to the
// real functions. Set up by environment variables:
//   FAKE_DSP_OUT=path          record the stream here (otherwise it goes to /dev/null)
//   FAKE_DSP_LOG=path          one line per open, ioctl and write, for the test to read
//   FAKE_DSP_FAIL_OPEN=errno   the open fails with this error number
//   FAKE_DSP_FAIL_IOCTL=name   this request fails: WRITE_BITS, WRITE_CHANNELS,
//                              WRITE_RATE or READ_RATE (FAKE_DSP_IOCTL_ERRNO, default EINVAL)
//   FAKE_DSP_ANSWER_BITS=n, FAKE_DSP_ANSWER_CHANNELS=n
//                              what the device writes back after those requests
//   FAKE_DSP_RATE=n            the rate read back (default: the rate last requested)
//   FAKE_DSP_WRITE_CHUNK=n     accept at most n bytes per write
//   FAKE_DSP_ZERO_WRITES=n     the first n writes accept nothing (return 0)
//   FAKE_DSP_WRITE_LIMIT=n     once n bytes are accepted, writes fail with EIO;
//                              this is how a test ends the endless play loop
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/soundcard.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

int device_fd = -1;  // the descriptor handed out for "/dev/dsp"
long long accepted = 0;
long long writes = 0;
int requested_rate = 0;

using open_fn = int (*)(const char*, int, ...);
using ioctl_fn = int (*)(int, unsigned long, ...);
using write_fn = ssize_t (*)(int, const void*, size_t);

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long long env_number(const char* name, long long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoll(text, nullptr, 0) : fallback;
}

void log_line(const char* format, ...)
{
    const char* path = std::getenv("FAKE_DSP_LOG");
    if (path == nullptr)
        return;
    FILE* log = std::fopen(path, "a");
    if (log == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fclose(log);
}

// Only these opens pass a third argument.
bool takes_mode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool is_device(const char* path)
{
    return path != nullptr && std::strcmp(path, "/dev/dsp") == 0;
}

int open_device(int flags)
{
    log_line("open %d\n", flags);
    long long fail = env_number("FAKE_DSP_FAIL_OPEN", 0);
    if (fail != 0) {
        errno = static_cast<int>(fail);
        return -1;
    }
    const char* out = std::getenv("FAKE_DSP_OUT");
    // The real open of the recording file: the descriptor is a genuine one, so
    // that a close or a write from elsewhere behaves.
    int fd = real<open_fn>("open")(out != nullptr ? out : "/dev/null",
                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
        device_fd = fd;
    return fd;
}

const char* request_name(unsigned long request)
{
    switch (request) {
    case SOUND_PCM_WRITE_BITS: return "WRITE_BITS";
    case SOUND_PCM_WRITE_CHANNELS: return "WRITE_CHANNELS";
    case SOUND_PCM_WRITE_RATE: return "WRITE_RATE";
    case SOUND_PCM_READ_RATE: return "READ_RATE";
    default: return nullptr;
    }
}

int device_ioctl(unsigned long request, int* value)
{
    const char* name = request_name(request);
    if (name == nullptr) {
        log_line("ioctl %#lx unknown\n", request);
        errno = ENOTTY;
        return -1;
    }
    log_line("ioctl %s %d\n", name, request == SOUND_PCM_READ_RATE ? 0 : *value);
    const char* fail = std::getenv("FAKE_DSP_FAIL_IOCTL");
    if (fail != nullptr && std::strcmp(fail, name) == 0) {
        errno = static_cast<int>(env_number("FAKE_DSP_IOCTL_ERRNO", EINVAL));
        return -1;
    }
    switch (request) {
    case SOUND_PCM_WRITE_BITS:
        *value = static_cast<int>(env_number("FAKE_DSP_ANSWER_BITS", *value));
        break;
    case SOUND_PCM_WRITE_CHANNELS:
        *value = static_cast<int>(env_number("FAKE_DSP_ANSWER_CHANNELS", *value));
        break;
    case SOUND_PCM_WRITE_RATE:
        requested_rate = *value;
        break;
    case SOUND_PCM_READ_RATE:
        *value = static_cast<int>(env_number("FAKE_DSP_RATE", requested_rate));
        break;
    }
    return 0;
}

ssize_t device_write(const void* data, size_t count)
{
    ++writes;
    long long limit = env_number("FAKE_DSP_WRITE_LIMIT", -1);
    if (limit >= 0 && accepted >= limit) {
        log_line("write %zu failed\n", count);
        errno = EIO;
        return -1;
    }
    size_t take = count;
    if (writes <= env_number("FAKE_DSP_ZERO_WRITES", 0))
        take = 0;
    long long chunk = env_number("FAKE_DSP_WRITE_CHUNK", 0);
    if (chunk > 0 && take > static_cast<size_t>(chunk))
        take = static_cast<size_t>(chunk);
    if (limit >= 0 && take > static_cast<size_t>(limit - accepted))
        take = static_cast<size_t>(limit - accepted);
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < take) {
        ssize_t n = real<write_fn>("write")(device_fd, bytes + done, take - done);
        if (n <= 0)
            return -1;
        done += static_cast<size_t>(n);
    }
    accepted += static_cast<long long>(take);
    log_line("write %zu %zu\n", count, take);
    return static_cast<ssize_t>(take);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (takes_mode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (is_device(path))
        return open_device(flags);
    return real<open_fn>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (takes_mode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (is_device(path))
        return open_device(flags);
    return real<open_fn>("open64")(path, flags, mode);
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (device_fd >= 0 && fd == device_fd)
        return device_ioctl(request, static_cast<int*>(argument));
    return real<ioctl_fn>("ioctl")(fd, request, argument);
}

ssize_t write(int fd, const void* data, size_t count)
{
    if (device_fd >= 0 && fd == device_fd)
        return device_write(data, count);
    return real<write_fn>("write")(fd, data, count);
}

}  // extern "C"
