// Prints the best x86-64 instruction-set level this processor and its
// operating system support: x86-64-v4, x86-64-v3, x86-64-v2, or "portable"
// (x86-64 with POPCNT, the engine's floor). Read from CPUID and XGETBV
// directly, which GCC and clang both take, rather than through
// __builtin_cpu_supports, whose level names not every compiler knows.
#include <cpuid.h>
#include <cstdint>
#include <cstdio>

namespace {
bool bit(unsigned reg, int n) { return (reg >> n) & 1u; }

// The register states the operating system saves on a task switch.
std::uint64_t os_saved_states() {
    std::uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (std::uint64_t(edx) << 32) | eax;
}
}  // namespace

int main() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) {
        std::printf("portable");
        return 0;
    }
    const unsigned c1 = c;
    unsigned c81 = 0;
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) c81 = c;
    unsigned b7 = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) b7 = b;

    const bool v2 = bit(c1, 0) && bit(c1, 9) && bit(c1, 13) && bit(c1, 19) && bit(c1, 20) && bit(c1, 23) && bit(c81, 0);
    // AVX needs the operating system to save the SSE and AVX states.
    const bool osxsave = bit(c1, 27);
    const std::uint64_t states = osxsave ? os_saved_states() : 0;
    const bool avx_states = (states & 0x6) == 0x6;
    const bool v3 = v2 && avx_states && bit(c1, 12) && bit(c1, 22) && bit(c1, 26) && bit(c1, 28) && bit(c1, 29) &&
                    bit(c81, 5) && bit(b7, 3) && bit(b7, 5) && bit(b7, 8);
    // AVX-512 also needs the opmask and upper-ZMM states.
    const bool v4 = v3 && (states & 0xe6) == 0xe6 && bit(b7, 16) && bit(b7, 17) && bit(b7, 28) && bit(b7, 30) &&
                    bit(b7, 31);
    std::printf("%s", v4 ? "x86-64-v4" : v3 ? "x86-64-v3" : v2 ? "x86-64-v2" : "portable");
    return 0;
}
