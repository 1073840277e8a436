/*
 * Chooses which set of row kernels does the 10-bit unpacking on this machine. A tier counts as
 * available only if its build check passes and, on x86-64, the processor reports the instructions.
 * Scalar has no kernels of its own: it gets stubs that return 0 and touch no buffer.
 */
#include <initializer_list>

#include "image/Yuv10BitUnpackRows.h"

namespace KorvelSpace {
namespace {

uint32_t NoYuvPairs(const uint8_t*, uint8_t, uint32_t, uint8_t*, uint8_t*, bool) { return 0; }

uint32_t NoYPairs(const uint8_t*, uint8_t, uint32_t, uint8_t*, uint32_t&, bool) { return 0; }

void NothingToFinish() {}

}  // namespace

bool UnpackTierAvailable(UnpackTier tier) {
    switch (tier) {
        case UnpackTier::Scalar:
            return true;
        case UnpackTier::Ssse3:
#if defined(__x86_64__)
            return UnpackSsse3Built() && __builtin_cpu_supports("ssse3");
#else
            return false;
#endif
        case UnpackTier::Avx2:
#if defined(__x86_64__)
            return UnpackAvx2Built() && __builtin_cpu_supports("avx2");
#else
            return false;
#endif
        case UnpackTier::Neon:
            return UnpackNeonBuilt();
    }
    return false;
}

UnpackTier BestUnpackTier() {
    // The first available tier wins. SSSE3 stands after AVX2 because processors with AVX2 have
    // SSSE3 too.
    for (UnpackTier tier : {UnpackTier::Avx2, UnpackTier::Neon, UnpackTier::Ssse3}) {
        if (UnpackTierAvailable(tier)) {
            return tier;
        }
    }
    return UnpackTier::Scalar;
}

UnpackRowKernels UnpackRowKernelsOf(UnpackTier tier) {
    // Falling back here keeps a caller's unavailable tier from yielding kernels the processor
    // cannot execute.
    if (!UnpackTierAvailable(tier)) {
        tier = UnpackTier::Scalar;
    }
    switch (tier) {
        case UnpackTier::Ssse3:
            return UnpackRowKernelsSsse3();
        case UnpackTier::Avx2:
            return UnpackRowKernelsAvx2();
        case UnpackTier::Neon:
            return UnpackRowKernelsNeon();
        case UnpackTier::Scalar:
            break;
    }
    return UnpackRowKernels{NoYuvPairs, NoYPairs, NothingToFinish};
}

}  // namespace KorvelSpace
