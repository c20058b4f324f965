#include "search/table_memory.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Committed pages of a fresh reservation read as zero until written.
void* table_memory_allocate(size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void table_memory_release(void* memory, size_t) {
    if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

#else
#include <sys/mman.h>

// Huge pages (where the kernel offers them on request) spare the probes
// most of their TLB misses.
void* table_memory_allocate(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

void table_memory_release(void* memory, size_t bytes) {
    if (memory) munmap(memory, bytes);
}
#endif
