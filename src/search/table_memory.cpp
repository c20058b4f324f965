#include "search/table_memory.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// No system pages smaller than this: one write per step reaches every page.
constexpr size_t PAGE_STEP = 4096;
// Page faults stop scaling well beyond this many threads.
constexpr unsigned COMMIT_THREADS_MAX = 8;

void touch_pages(char* begin, size_t bytes) {
    volatile char* p = begin;
    for (size_t at = 0; at < bytes; at += PAGE_STEP) p[at] = 0;
}

// The helper committing a table in the background. The flag spares every
// later wait the lock once the helper has been joined.
struct BackgroundCommit {
    std::mutex mutex;
    std::thread thread;
    std::atomic<bool> running{false};
    // A return from main must not meet a joinable thread (or leave it
    // writing into memory being unmapped).
    ~BackgroundCommit() { table_memory_wait_for_commit(); }
};
BackgroundCommit background;
}  // namespace

void table_memory_commit(void* memory, size_t bytes, unsigned threads) {
    if (!TABLE_MEMORY_NEEDS_COMMIT || memory == nullptr || bytes == 0) return;
    char* base = static_cast<char*>(memory);
    const size_t parts = std::max(1u, threads);
    // Whole pages per part, so that no page is touched by two threads.
    const size_t chunk = ((bytes / parts + PAGE_STEP - 1) / PAGE_STEP) * PAGE_STEP;
    std::vector<std::thread> helpers;
    size_t at = chunk;
    for (; at < bytes; at += chunk) {
        const size_t length = std::min(chunk, bytes - at);
        try {
            helpers.emplace_back(touch_pages, base + at, length);
        } catch (const std::system_error&) {
            break;  // the rest falls to this thread
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    touch_pages(base, std::min(chunk, bytes));
    if (at < bytes) touch_pages(base + at, bytes - at);
    for (std::thread& helper : helpers) helper.join();
}

unsigned table_memory_commit_threads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, COMMIT_THREADS_MAX);
}

void table_memory_commit_in_background(void* memory, size_t bytes) {
    if (!TABLE_MEMORY_NEEDS_COMMIT) return;
    table_memory_wait_for_commit();
    std::lock_guard lock(background.mutex);
    // Without a helper (no thread can be started, as under a tight
    // address-space limit) the table is committed here and now.
    try {
        background.thread = std::thread(table_memory_commit, memory, bytes, table_memory_commit_threads());
    } catch (const std::system_error&) {
        table_memory_commit(memory, bytes, 1);
        return;
    } catch (const std::bad_alloc&) {
        table_memory_commit(memory, bytes, 1);
        return;
    }
    background.running.store(true, std::memory_order_release);
}

void table_memory_wait_for_commit() {
    if (!background.running.load(std::memory_order_acquire)) return;
    std::lock_guard lock(background.mutex);
    if (background.thread.joinable()) background.thread.join();
    background.running.store(false, std::memory_order_release);
}

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Committed pages of a fresh reservation read as zero until written; they
// are backed by memory at their first touch all the same.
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
