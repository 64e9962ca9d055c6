/*
 * Ends the process through a replaceable hook, with std::exit as the fallback.
 */
#include <cstdlib>

#include "romset/romset.h"

namespace {
void system_exit(int status) { std::exit(status); }
}  // namespace

void (*romset_exit_hook)(int status) = system_exit;

void romset_exit(int status) {
    romset_exit_hook(status);
    std::exit(status);
}
