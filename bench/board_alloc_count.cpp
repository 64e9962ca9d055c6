// Counts the C library's allocations in the benchmark program, so that it can
// show that nothing is allocated while the board plays. The definitions here
// take the place of glibc's for the whole program and pass every call on.
#include <atomic>
#include <cstddef>

#include "board_alloc_count.h"

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);

namespace {
std::atomic<long> allocations{0};
}

long allocation_count() { return allocations.load(std::memory_order_relaxed); }

extern "C" void* malloc(size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

extern "C" void free(void* block)
{
    __libc_free(block);
}
