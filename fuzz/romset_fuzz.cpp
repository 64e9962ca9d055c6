// Fuzz target for the ROM archive: every input is written as roms/dragoonj.zip
// in a private working directory and loaded the way the player loads it
// (find_game, then load_game_roms). Failures that the loader reports are the
// expected outcome of most inputs: the exit hook turns them into an exception
// so that the next input can run; anything else (a crash, a sanitizer report,
// a leak) is a finding.
//
// Given an empty corpus directory, the harness first writes a few seeds into
// it: the whole dragoonj set, deflated, with its files under their names and
// under others, and an empty archive.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "romset/romset.h"
#include "tests/fixtures/fixture_kit.h"

namespace {

constexpr const char* game = "dragoonj";

struct loader_failed {
    int status;
};

void throw_failure(int status) { throw loader_failed{status}; }

void write_seeds(const std::string& corpus) {
    const game_def& def = *fixture::catalogue_game(game);
    fixture::bytes program(static_cast<size_t>(rom_list_size(def.program_roms)) - 8);
    for (size_t a = 0; a < program.size(); ++a) program[a] = static_cast<uint8_t>(a & 0x0f);
    fixture::write_romset(corpus + "/seed-set.zip", def, program, {});

    std::vector<fixture::zip_entry> renamed;
    for (fixture::rom_file& f : fixture::make_rom_files(def, program, {}))
        renamed.push_back(fixture::deflated_entry(std::string("dir/") + f.rom->file + ".BIN", std::move(f.data)));
    fixture::write_zip(corpus + "/seed-renamed.zip", renamed);

    fixture::write_zip(corpus + "/seed-empty.zip", {});
}

// The loader reads roms/NAME.zip from the working directory, so each input
// runs inside a private directory, removed when the run ends; libFuzzer's own
// files (corpus, artifacts) stay relative to the directory it was started in.
std::string start_dir;
const fixture::temp_dir& work_dir() {
    static const fixture::temp_dir dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    bool artifact_prefix_given = false;
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = (*argv)[i];
        std::error_code ec;
        if (arg.rfind("-artifact_prefix=", 0) == 0 || arg.rfind("-exact_artifact_path=", 0) == 0)
            artifact_prefix_given = true;
        if (arg[0] != '-' && std::filesystem::is_directory(arg, ec) && std::filesystem::is_empty(arg, ec))
            write_seeds(arg);
    }
    start_dir = std::filesystem::current_path();
    if (mkdir((work_dir() / "roms").c_str(), 0700) != 0) {
        std::perror("fuzz_romset: roms directory");
        std::abort();
    }
    // A crash inside an input happens in the private directory; its
    // artifact belongs where the run was started.
    if (!artifact_prefix_given) {
        static std::vector<char*> args(*argv, *argv + *argc);
        static std::string prefix = "-artifact_prefix=" + start_dir + "/";
        args.insert(args.begin() + 1, prefix.data());
        args.push_back(nullptr);
        *argc += 1;
        *argv = args.data();
    }
    romset_exit_hook = throw_failure;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string zip_file = work_dir() / ("roms/" + std::string(game) + ".zip");
    FILE* zip = std::fopen(zip_file.c_str(), "wb");
    if (zip == nullptr || (size > 0 && std::fwrite(data, 1, size, zip) != size) || std::fclose(zip) != 0) {
        std::perror("fuzz_romset: writing the archive");
        std::abort();
    }
    if (chdir(work_dir().path().c_str()) != 0) std::abort();
    try {
        find_game(game);
        load_game_roms();
    } catch (const loader_failed& failure) {
        if (failure.status != 1) std::abort();
    }
    romset_reset();
    if (chdir(start_dir.c_str()) != 0) std::abort();
    return 0;
}
