/*
 * Picks the row kernels at run time: a tier qualifies if it was built and, on x86-64, the
 * processor reports its instructions. Any other request falls back to kernels that do no pair.
 */
#include <initializer_list>

#include "image/Yuv10BitUnpackRows.h"

namespace KorvelSpace {
namespace {

// Returning 0 leaves the whole row to the scalar kernels, so callers need no null check.
uint32_t NoYuvPairs(const uint8_t*, uint8_t, uint32_t, uint8_t*, uint8_t*, bool) { return 0; }

uint32_t NoYPairs(const uint8_t*, uint8_t, uint32_t, uint8_t*, uint32_t&, bool) { return 0; }

void NothingToFinish() {}

}  // namespace

bool UnpackTierAvailable(UnpackTier tier) {
    switch (tier) {
        case UnpackTier::kScalar:
            return true;
        // Where the x86 tiers are compiled out, their two branches are equal.
        case UnpackTier::kSsse3:  // NOLINT(bugprone-branch-clone)
#if defined(__x86_64__)
            return UnpackSsse3Built() && __builtin_cpu_supports("ssse3");
#else
            return false;
#endif
        case UnpackTier::kAvx2:
#if defined(__x86_64__)
            return UnpackAvx2Built() && __builtin_cpu_supports("avx2");
#else
            return false;
#endif
        case UnpackTier::kNeon:
            // Needs no processor check, as these kernels are built only for aarch64 with NEON.
            return UnpackNeonBuilt();
    }
    return false;
}

UnpackTier BestUnpackTier() {
    // Order is preference: AVX2 takes 16 pairs a block, SSSE3 8.
    for (UnpackTier tier : {UnpackTier::kAvx2, UnpackTier::kNeon, UnpackTier::kSsse3}) {
        if (UnpackTierAvailable(tier)) {
            return tier;
        }
    }
    return UnpackTier::kScalar;
}

UnpackRowKernels UnpackRowKernelsOf(UnpackTier tier) {
    if (!UnpackTierAvailable(tier)) {
        // Without this, an unbuilt tier would hand out null pointers.
        tier = UnpackTier::kScalar;
    }
    switch (tier) {
        case UnpackTier::kSsse3:
            return UnpackRowKernelsSsse3();
        case UnpackTier::kAvx2:
            return UnpackRowKernelsAvx2();
        case UnpackTier::kNeon:
            return UnpackRowKernelsNeon();
        case UnpackTier::kScalar:
            break;
    }
    return UnpackRowKernels{NoYuvPairs, NoYPairs, NothingToFinish};
}

}  // namespace KorvelSpace
