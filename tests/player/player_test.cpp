// End-to-end tests of the player program, run as a child process in a
// scratch working directory that holds roms/dragoonj.zip (the fixture ROM set:
// driver.s and make_samples.cpp). The audio device is the preloaded stand-in
// (fake_dsp.cpp) or ALSA's OSS emulation; the expected sound is computed here
// from the chip's rules for exactly what the driver programs.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int buffer_frames = 1960;
constexpr int buffer_bytes = buffer_frames * 4;
constexpr int command_frame = 34 * 98;  // the posting tick, tick 35, starts here

const std::string loading_lines =
    "Loading 417a06.9c...\nLoading 417a07.7c...\nLoading 417a17.9g...\n";
const std::string write_failure = std::string("write sound: ") + std::strerror(EIO) + "\n";

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// ------------------------------------------------------------ running the program

enum class device { none, stand_in, aoss };

struct run_result {
    int status = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;
    std::string err;
    std::string out;
    std::string stream;  // what the stand-in recorded
    std::string log;     // the stand-in's record of open, ioctl and write
};

using env_list = std::vector<std::pair<std::string, std::string>>;

std::string preload_for(device dev)
{
    std::string lib = dev == device::stand_in ? FAKE_DSP : dev == device::aoss ? LIBAOSS : "";
    if (lib.empty())
        return "";
    std::string first = PRELOAD_FIRST;
    return first.empty() ? lib : first + ":" + lib;
}

class scratch_dir {
public:
    scratch_dir()
    {
        std::string pattern = (fs::temp_directory_path() / "pcm-player-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::create_directory(path_ / "roms");
    }
    ~scratch_dir() { fs::remove_all(path_); }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Starts the program in `dir` with `args` after argv[0]; stdout and stderr go
// to files there. The alarm, which survives exec, ends a run that hangs.
pid_t spawn(const fs::path& dir, const std::string& argv0, const std::vector<std::string>& args,
            device dev, const env_list& env)
{
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("LD_PRELOAD=", 0) == 0 || entry.rfind("FAKE_DSP_", 0) == 0 ||
            entry.rfind("ALSA_", 0) == 0 || entry.rfind("LC_ALL=", 0) == 0)
            continue;
        env_strings.push_back(entry);
    }
    env_strings.push_back("LC_ALL=C");
    if (dev != device::none)
        env_strings.push_back("LD_PRELOAD=" + preload_for(dev));
    if (dev == device::stand_in) {
        env_strings.push_back("FAKE_DSP_OUT=" + (dir / "stream.raw").string());
        env_strings.push_back("FAKE_DSP_LOG=" + (dir / "device.log").string());
    }
    for (const auto& [name, value] : env)
        env_strings.push_back(name + "=" + value);

    std::vector<std::string> arg_strings{argv0};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : arg_strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_strings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string out_path = (dir / "stdout.txt").string();
    std::string err_path = (dir / "stderr.txt").string();

    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(dir.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        alarm(60);
        execve(PLAYER_EXE, argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

void collect(pid_t pid, const fs::path& dir, run_result& r)
{
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    r.err = read_file(dir / "stderr.txt");
    r.out = read_file(dir / "stdout.txt");
    r.stream = read_file(dir / "stream.raw");
    r.log = read_file(dir / "device.log");
    EXPECT_EQ(r.out, "") << "nothing may go to the standard output";
}

run_result run(const fs::path& dir, const std::vector<std::string>& args, device dev = device::stand_in,
               const env_list& env = {}, const std::string& argv0 = "pcm-board-player")
{
    fs::remove(dir / "stream.raw");
    fs::remove(dir / "device.log");
    run_result r;
    collect(spawn(dir, argv0, args, dev, env), dir, r);
    return r;
}

// Plays with the stand-in until `buffers` whole buffers are out; the next
// write fails, which ends the endless loop with "write sound".
run_result play(const fs::path& dir, const std::vector<std::string>& args, int buffers, env_list env = {})
{
    env.emplace_back("FAKE_DSP_WRITE_LIMIT", std::to_string(buffers * buffer_bytes));
    return run(dir, args, device::stand_in, env);
}

void install_fixture(const fs::path& dir, const std::string& name = "dragoonj")
{
    fs::copy_file(FIXTURE_ZIP, dir / "roms" / (name + ".zip"), fs::copy_options::overwrite_existing);
}

std::vector<int16_t> samples_of(const std::string& stream)
{
    std::vector<int16_t> s(stream.size() / 2);
    std::memcpy(s.data(), stream.data(), s.size() * 2);
    return s;
}

// ------------------------------------------------------------ the reference model
//
// Closed forms for what one channel outputs after a fresh start at P: after
// output t it has made s(t) steps, floor((t + 1) x pitch / 0x10000) forward and
// the ceiling of it in reverse (the fraction starts at 0 and must stay within
// 0-0xffff). Step s plays the unit s units from P; the step that meets the end
// marker plays the loop unit instead, and so on round the loop.

const std::vector<uint8_t>& sample_image()
{
    static const std::vector<uint8_t> image = [] {
        std::string bytes = read_file(SAMPLES_BIN);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    return image;
}

// The chip's gains, as the chip's tables give them.
double volume_entry(int reg)
{
    switch (reg & 0x7f) {
    case 0: return 0.25;
    case 16: return 0.08870334730839387;
    }
    ADD_FAILURE() << "no volume entry for " << reg;
    return 0;
}

constexpr double pan_table[15] = {
    1.0, 0.9636241116594315, 0.9258200997725514, 0.8864052604279183, 0.8451542547285166,
    0.8017837257372732, 0.7559289460184545, 0.7071067811865476, 0.6546536707079772,
    0.5976143046671968, 0.5345224838248488, 0.4629100498862757, 0.37796447300922725,
    0.2672612419124244, 0.0};

constexpr int16_t dpcm_delta[16] = {0,      256,    1024,  2304,  4096,  6400,  9216,  12544,
                                    -16384, -12544, -9216, -6400, -4096, -2304, -1024, -256};

enum format { pcm8 = 0x00, pcm16 = 0x04, dpcm = 0x08 };

struct voice {
    int chip;
    format fmt;
    bool reverse;
    bool loop;
    uint32_t pitch;
    int volume;  // register values, as driver.s writes them
    int pan;
    int64_t start;
    int64_t loop_address;
};

struct frame_sum {
    int64_t left = 0, right = 0;
};

// Adds what `v` contributes to output frames 0..n-1 after its key-on.
void play_voice(const voice& v, std::vector<frame_sum>& chip_sums)
{
    const auto& rom = sample_image();
    int n = static_cast<int>(chip_sums.size());
    int p = v.pan >= 0x11 && v.pan <= 0x1f ? v.pan - 0x11 : 7;
    double gain_left = volume_entry(v.volume) * pan_table[p];
    double gain_right = volume_entry(v.volume) * pan_table[14 - p];
    auto steps = [&](int64_t t) {
        int64_t advance = (t + 1) * static_cast<int64_t>(v.pitch);
        return v.reverse ? (advance + 0xffff) / 0x10000 : advance / 0x10000;
    };
    auto byte = [&](int64_t a) {
        EXPECT_TRUE(a >= 0 && a < static_cast<int64_t>(rom.size())) << "model reads outside the image";
        return rom.at(static_cast<size_t>(a));
    };
    int64_t last_steps = steps(n - 1);
    std::vector<int> value(static_cast<size_t>(last_steps) + 1, 0);  // value after s steps
    int64_t ends_at = -1;                                             // first step that ends it

    if (v.fmt == dpcm) {
        // Nibble n of the image is the low nibble of byte n / 2 when n is even.
        int64_t m = 0, period = 0;
        while (byte((2 * v.start + m + 1) >> 1) != 0x88)
            ++m;
        ++m;  // step m meets the marker
        if (v.loop && byte(v.loop_address) != 0x88) {
            while (byte((2 * v.loop_address + period + 1) >> 1) != 0x88)
                ++period;
            ++period;
        }
        int running = 0;
        for (int64_t s = 1; s <= last_steps; ++s) {
            int64_t nib;
            if (s < m)
                nib = 2 * v.start + s;
            else if (period == 0) {
                ends_at = s;
                break;
            } else
                nib = 2 * v.loop_address + (s - m) % period;
            int b = byte(nib >> 1);
            running += dpcm_delta[nib & 1 ? b >> 4 : b & 0x0f];
            running = running < -32768 ? -32768 : running > 32767 ? 32767 : running;
            value[static_cast<size_t>(s)] = running;
        }
    } else {
        int unit = v.fmt == pcm16 ? 2 : 1;
        int dir = v.reverse ? -unit : unit;
        auto unit_value = [&](int64_t a) {
            if (v.fmt == pcm8)
                return static_cast<int>(static_cast<int8_t>(byte(a))) * 256;
            return static_cast<int>(static_cast<int16_t>(byte(a) | byte(a + 1) << 8));
        };
        int64_t m = 1, period = 0;
        while (unit_value(v.start + dir * m) != -32768)
            ++m;
        if (v.loop && unit_value(v.loop_address) != -32768) {
            period = 1;
            while (unit_value(v.loop_address + dir * period) != -32768)
                ++period;
        }
        for (int64_t s = 1; s <= last_steps; ++s) {
            if (s < m)
                value[static_cast<size_t>(s)] = unit_value(v.start + dir * s);
            else if (period == 0) {
                ends_at = s;
                break;
            } else
                value[static_cast<size_t>(s)] = unit_value(v.loop_address + dir * ((s - m) % period));
        }
    }

    for (int t = 0; t < n; ++t) {
        int64_t s = steps(t);
        if (ends_at >= 0 && s >= ends_at)
            break;  // keyed off at its marker: nothing from this frame on
        int x = value[static_cast<size_t>(s)];
        // Truncation toward zero, as the conversion to an integer does.
        chip_sums[static_cast<size_t>(t)].left += static_cast<int>(x * gain_left);
        chip_sums[static_cast<size_t>(t)].right += static_cast<int>(x * gain_right);
    }
}

// The channels that driver.s programs for a command.
std::vector<voice> voices_for(uint32_t command)
{
    std::vector<voice> voices;
    static const int level_pans[4] = {0x11, 0x1f, 0x13, 0x1d};
    for (int k = 0; k < 4; ++k) {
        int64_t level = 0x010000 + 4 * ((command >> (8 * k)) & 0xff);
        voices.push_back({1, pcm16, false, true, 0x10000, 0x00, level_pans[k], level - 2, level});
    }
    const voice sound_1{0, pcm8, false, false, 0x00c000, 0x00, 0x11, 0x001000, 0};
    const voice sound_2{1, pcm16, true, true, 0x008000, 0x10, 0x1c, 0x0020ca, 0x002078};
    const voice sound_3{0, dpcm, false, true, 0x018000, 0x00, 0x20, 0x003000, 0x003008};
    const voice loud{1, pcm16, false, true, 0x010000, 0x80, 0x11, 0x002000, 0x002050};
    switch (command & 0xff) {
    case 1: voices.push_back(sound_1); break;
    case 2: voices.push_back(sound_2); break;
    case 3: voices.push_back(sound_3); break;
    case 4: voices.insert(voices.end(), {sound_1, sound_2, sound_3, loud}); break;
    }
    return voices;
}

int16_t wrap16(int64_t x)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(x) & 0xffff));
}

struct expectation {
    std::vector<int16_t> samples;  // interleaved left, right
    bool wraps = false;            // some mixed sample went beyond 16 bits
};

// The whole stream of `frames` frames: silence, then from the posting tick on
// both chips' sums (each wrapping at 16 bits), added and doubled, wrapping.
expectation expected_stream(uint32_t command, int frames)
{
    int sounding = frames - command_frame;
    std::vector<frame_sum> chips[2] = {std::vector<frame_sum>(static_cast<size_t>(sounding)),
                                       std::vector<frame_sum>(static_cast<size_t>(sounding))};
    for (const voice& v : voices_for(command))
        play_voice(v, chips[v.chip]);
    expectation e;
    e.samples.assign(static_cast<size_t>(frames) * 2, 0);
    for (int t = 0; t < sounding; ++t) {
        const frame_sum& a = chips[0][static_cast<size_t>(t)];
        const frame_sum& b = chips[1][static_cast<size_t>(t)];
        int64_t left = 2 * (wrap16(a.left) + wrap16(b.left));
        int64_t right = 2 * (wrap16(a.right) + wrap16(b.right));
        e.wraps = e.wraps || left != wrap16(left) || right != wrap16(right);
        e.samples[static_cast<size_t>(command_frame + t) * 2] = wrap16(left);
        e.samples[static_cast<size_t>(command_frame + t) * 2 + 1] = wrap16(right);
    }
    return e;
}

// Empty when equal; otherwise where the two first differ.
std::string first_difference(const std::vector<int16_t>& got, const std::vector<int16_t>& want)
{
    std::ostringstream out;
    if (got.size() != want.size())
        out << "length " << got.size() / 2 << " frames, expected " << want.size() / 2 << "; ";
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (got[i] != want[i]) {
            out << "frame " << i / 2 << (i % 2 ? " right" : " left") << ": " << got[i] << ", expected "
                << want[i];
            return out.str();
        }
    }
    return out.str();
}

class Player : public ::testing::Test {
protected:
    void SetUp() override { install_fixture(dir.path()); }
    const fs::path& path() const { return dir.path(); }
    scratch_dir dir;
};

// ------------------------------------------------------------ command line

TEST_F(Player, WrongArgumentCountPrintsUsageBeforeAnythingElse)
{
    const std::vector<std::vector<std::string>> cases = {
        {}, {"dragoonj"}, {"dragoonj", "0"}, {"dragoonj", "0", "1", "2"}, {"a", "b", "c", "d", "e", "f"}};
    for (const auto& args : cases) {
        run_result r = run(path(), args, device::stand_in, {}, "some/name");
        EXPECT_EQ(r.status, 1) << args.size() << " arguments";
        EXPECT_EQ(r.err, "Usage:\nsome/name <gamename> <bank number> <sound number>\n");
        EXPECT_EQ(r.log, "") << "the device must not be opened";
    }
}

TEST_F(Player, UnknownGameEndsBeforeAnyRomIsRead)
{
    for (std::string name : {"rng3", "DRAGOONJ", "dragoon", "dragoonj ", ""}) {
        run_result r = run(path(), {name, "0", "1"});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, "Game " + name + " unknown\n");
        EXPECT_EQ(r.log, "");
    }
}

TEST_F(Player, RomSetFailuresEndBeforeTheDeviceIsOpened)
{
    fs::remove(path() / "roms" / "dragoonj.zip");
    run_result missing = run(path(), {"dragoonj", "0", "1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Couldn't open rom zip file roms/dragoonj.zip\n");

    write_file(path() / "roms" / "dragoonj.zip", "this is not a zip archive\n");
    run_result not_zip = run(path(), {"dragoonj", "0", "1"});
    EXPECT_EQ(not_zip.status, 1);
    EXPECT_EQ(not_zip.err, "Couldn't open rom zip file roms/dragoonj.zip\n");

    // Another game's archive holds none of this game's files.
    install_fixture(path(), "rng2");
    run_result other = run(path(), {"rng2", "0", "1"});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err, "Loading 505A06...\nRom file 505A06 (crc32 920013f1) not found in roms/rng2.zip\n");

    EXPECT_EQ(missing.log + not_zip.log + other.log, "");
}

// The 68000 is reset before the device is opened: a program that cannot be
// reset ends the start-up after loading, and the device is never touched.
TEST_F(Player, ResetFailureComesAfterLoadingAndBeforeTheDevice)
{
    fs::copy_file(BAD_RESET_ZIP, path() / "roms" / "dragoonj.zip", fs::copy_options::overwrite_existing);
    run_result r = run(path(), {"dragoonj", "0", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, loading_lines + "Turbo68KReset failed, duh ?\n");
    EXPECT_EQ(r.log, "");
}

// ------------------------------------------------------------ the audio device

TEST_F(Player, AudioFailuresComeAfterLoadingWithTheirTextAndStatus)
{
    struct failure {
        env_list env;
        std::string message;
        int status;
        std::string log;  // the device calls up to the failing one
    };
    const std::string open_line = "open " + std::to_string(O_RDWR) + "\n";
    const std::string bits = "ioctl WRITE_BITS 16\n", channels = "ioctl WRITE_CHANNELS 2\n",
                      rate = "ioctl WRITE_RATE 48000\n", read_rate = "ioctl READ_RATE 0\n";
    const std::vector<failure> cases = {
        {{{"FAKE_DSP_FAIL_OPEN", std::to_string(ENOENT)}}, "open /dev/dsp: No such file or directory\n", 1,
         open_line},
        {{{"FAKE_DSP_FAIL_OPEN", std::to_string(EBUSY)}}, "open /dev/dsp: Device or resource busy\n", 1,
         open_line},
        {{{"FAKE_DSP_FAIL_IOCTL", "WRITE_BITS"}}, "ioctl SOUND_PCM_WRITEBITS: Invalid argument\n", 2,
         open_line + bits},
        {{{"FAKE_DSP_FAIL_IOCTL", "WRITE_CHANNELS"}}, "ioctl SOUND_PCM_WRITE_CHANNELS: Invalid argument\n", 1,
         open_line + bits + channels},
        {{{"FAKE_DSP_FAIL_IOCTL", "WRITE_RATE"}, {"FAKE_DSP_IOCTL_ERRNO", std::to_string(EIO)}},
         "ioctl SOUND_PCM_WRITE_RATE: Input/output error\n", 1, open_line + bits + channels + rate},
        {{{"FAKE_DSP_FAIL_IOCTL", "READ_RATE"}}, "ioctl SOUND_PCM_READ_RATE: Invalid argument\n", 1,
         open_line + bits + channels + rate + read_rate},
        {{{"FAKE_DSP_RATE", "44100"}}, "Your sound card can't do 48Khz, get a real one.\n", 1,
         open_line + bits + channels + rate + read_rate},
        {{{"FAKE_DSP_RATE", "48001"}}, "Your sound card can't do 48Khz, get a real one.\n", 1,
         open_line + bits + channels + rate + read_rate},
        {{{"FAKE_DSP_WRITE_LIMIT", "0"}}, write_failure, 1,
         open_line + bits + channels + rate + read_rate + "write 7840 failed\n"},
    };
    for (const failure& f : cases) {
        run_result r = run(path(), {"dragoonj", "0", "1"}, device::stand_in, f.env);
        EXPECT_EQ(r.status, f.status) << f.message;
        EXPECT_EQ(r.err, loading_lines + f.message);
        EXPECT_EQ(r.log, f.log);
        EXPECT_EQ(r.stream, "");
    }
}

TEST_F(Player, MissingDeviceIsReportedAfterLoading)
{
    if (access("/dev/dsp", F_OK) == 0)
        GTEST_SKIP() << "this machine has a /dev/dsp";
    run_result r = run(path(), {"dragoonj", "0", "1"}, device::none);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, loading_lines + "open /dev/dsp: No such file or directory\n");
}

TEST_F(Player, DeviceIsSetUpOnceThenWrittenInWholeBuffers)
{
    run_result r = play(path(), {"dragoonj", "0", "1"}, 3);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, loading_lines + write_failure);
    std::string whole = "write 7840 7840\n";
    EXPECT_EQ(r.log, "open " + std::to_string(O_RDWR) +
                         "\nioctl WRITE_BITS 16\nioctl WRITE_CHANNELS 2\nioctl WRITE_RATE 48000\n"
                         "ioctl READ_RATE 0\n" +
                         whole + whole + whole + "write 7840 failed\n");
    EXPECT_EQ(r.stream.size(), 3u * buffer_bytes);
}

TEST_F(Player, AnswersToTheFormatAndChannelRequestsAreNotLookedAt)
{
    run_result plain = play(path(), {"dragoonj", "0", "4"}, 2);
    run_result odd = play(path(), {"dragoonj", "0", "4"}, 2,
                          {{"FAKE_DSP_ANSWER_BITS", "8"}, {"FAKE_DSP_ANSWER_CHANNELS", "1"}});
    EXPECT_EQ(odd.err, loading_lines + write_failure);
    EXPECT_EQ(odd.stream.size(), 2u * buffer_bytes);
    EXPECT_TRUE(odd.stream == plain.stream);
}

// A device that takes part of a buffer gets the rest of the same buffer next,
// and a write that takes nothing is tried again: the stream stays whole.
TEST_F(Player, PartialWritesContinueTheSameBuffer)
{
    const int buffers = 3;
    expectation want = expected_stream(4, buffers * buffer_frames);
    for (env_list env : {env_list{{"FAKE_DSP_WRITE_CHUNK", "1000"}}, env_list{{"FAKE_DSP_WRITE_CHUNK", "3"}},
                         env_list{{"FAKE_DSP_ZERO_WRITES", "5"}, {"FAKE_DSP_WRITE_CHUNK", "7000"}}}) {
        run_result r = play(path(), {"dragoonj", "0", "4"}, buffers, env);
        EXPECT_EQ(r.err, loading_lines + write_failure);
        EXPECT_EQ(first_difference(samples_of(r.stream), want.samples), "") << env[0].second;
    }

    run_result r = play(path(), {"dragoonj", "0", "4"}, 2, {{"FAKE_DSP_WRITE_CHUNK", "1000"}});
    std::string one_buffer;
    for (int left = buffer_bytes; left > 0; left -= 1000)
        one_buffer += "write " + std::to_string(left) + " " + std::to_string(std::min(left, 1000)) + "\n";
    EXPECT_NE(r.log.find("ioctl READ_RATE 0\n" + one_buffer + one_buffer + "write 7840 failed\n"),
              std::string::npos)
        << r.log;
}

// ------------------------------------------------------------ the sound

// Each fixture sound, frame by frame for four buffers: silence until the
// posting tick, then the sound from the first frame of that tick.
TEST_F(Player, FixtureSoundsPlayFrameExactFromThePostingTick)
{
    const int buffers = 4, frames = buffers * buffer_frames;
    for (uint32_t sound = 1; sound <= 4; ++sound) {
        SCOPED_TRACE("sound " + std::to_string(sound));
        run_result r = play(path(), {"dragoonj", "0", std::to_string(sound)}, buffers);
        ASSERT_EQ(r.err, loading_lines + write_failure);
        std::vector<int16_t> got = samples_of(r.stream);
        ASSERT_EQ(got.size(), static_cast<size_t>(frames) * 2);
        for (int i = 0; i < command_frame * 2; ++i)
            ASSERT_EQ(got[static_cast<size_t>(i)], 0) << "sound before the command, frame " << i / 2;
        EXPECT_NE(got[command_frame * 2], 0) << "nothing in the first frame of the posting tick";
        expectation want = expected_stream(sound, frames);
        EXPECT_EQ(first_difference(got, want.samples), "");
        if (sound == 4) {
            EXPECT_TRUE(want.wraps) << "the fixture should drive the mix past 16 bits";
        }
    }
}

// The numbers as strtol with base 0 reads them, held to 32 bits, combined as
// bank x 256 + sound with 32-bit wrap-around; the driver shows all four bytes.
TEST_F(Player, NumbersMakeTheCommand)
{
    struct number_case {
        const char* bank;
        const char* sound;
        uint32_t command;
    };
    const number_case cases[] = {
        {"0", "010", 8},                       // octal
        {"0x1F", "0", 0x1f00},                 // hexadecimal
        {"08", "0X1f", 0x1f},                  // 08 stops at the 8: 0
        {"12abc", "+5", 0x0c05},               // trailing text ignored; a plus sign
        {"  \t3", " 2", 0x0302},               // leading blanks
        {"abc", "", 0},                        // letters and empty read as 0
        {"99999999999", "1", 0xffffff01},      // clamped to 2147483647, then << 8 wraps
        {"-99999999999", "7", 7},              // clamped to -2147483648: << 8 leaves 0
        {"-1", "3", 0xffffff03},               // a negative bank sets the upper bytes
        {"1", "300", 0x022c},                  // a sound above 255 spills into the bank
        {"2", "-1", 0x01ff},                   // and a negative one borrows from it
        {"0x7fffffff", "0x1ff", 0xff},         // the sum wraps at 32 bits
        {"-0x10", "0", 0xfffff000},
    };
    const int buffers = 2;
    for (const number_case& c : cases) {
        SCOPED_TRACE(std::string("bank \"") + c.bank + "\", sound \"" + c.sound + "\"");
        run_result r = play(path(), {"dragoonj", c.bank, c.sound}, buffers);
        ASSERT_EQ(r.err, loading_lines + write_failure);
        expectation want = expected_stream(c.command, buffers * buffer_frames);
        EXPECT_EQ(first_difference(samples_of(r.stream), want.samples), "");
    }
}

// ------------------------------------------------------------ ALSA's OSS emulation

// The same play through libaoss, with ALSA's file plugin writing the raw
// stream into a pipe that this test reads; the run is ended once enough came.
TEST_F(Player, StreamThroughAlsaOssEmulationEqualsTheStandIns)
{
    ASSERT_STRNE(LIBAOSS, "") << "libaoss not found at configure time (Debian package alsa-oss)";
    const size_t bytes = 4 * buffer_bytes;
    fs::path fifo = path() / "alsa.raw";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::path conf = path() / "asound.conf";
    write_file(conf, "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" + fifo.string() +
                         "\"\n  format \"raw\"\n}\n");
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);

    pid_t pid = spawn(path(), "pcm-board-player", {"dragoonj", "0", "4"}, device::aoss,
                      {{"ALSA_CONFIG_PATH", conf.string()}});
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    while (got.size() < bytes && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 100);
        char chunk[65536];
        ssize_t n = read(fd, chunk, std::min(sizeof chunk, bytes - got.size()));
        if (n > 0) {
            got.append(chunk, static_cast<size_t>(n));
            continue;
        }
        // No writer yet, or no more: give up only once the program has ended.
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(fd);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::string err = read_file(path() / "stderr.txt");
    ASSERT_FALSE(ended) << "the program ended: " << err;
    ASSERT_EQ(got.size(), bytes) << err;
    EXPECT_EQ(err.substr(0, loading_lines.size()), loading_lines);

    run_result stand_in = play(path(), {"dragoonj", "0", "4"}, 4);
    EXPECT_EQ(first_difference(samples_of(got), samples_of(stand_in.stream)), "");
}

}  // namespace
