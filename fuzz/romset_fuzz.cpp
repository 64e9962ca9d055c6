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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        std::error_code ec;
        if (arg[0] != '-' && std::filesystem::is_directory(arg, ec) && std::filesystem::is_empty(arg, ec))
            write_seeds(arg);
    }
    static fixture::temp_dir dir;
    if (chdir(dir.path().c_str()) != 0 || mkdir("roms", 0700) != 0) {
        std::perror("fuzz_romset: working directory");
        std::abort();
    }
    romset_exit_hook = throw_failure;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* zip = std::fopen("roms/dragoonj.zip", "wb");
    if (zip == nullptr || (size > 0 && std::fwrite(data, 1, size, zip) != size) || std::fclose(zip) != 0) {
        std::perror("fuzz_romset: roms/dragoonj.zip");
        std::abort();
    }
    try {
        find_game(game);
        load_game_roms();
    } catch (const loader_failed& failure) {
        if (failure.status != 1) std::abort();
    }
    romset_reset();
    return 0;
}
