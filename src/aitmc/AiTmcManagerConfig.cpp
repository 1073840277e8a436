// The model manager's back-end record for the configured nnHardWare keyword.
#include "aitmc/AiTmc.h"
#include "base/KorvelLog.h"

namespace KorvelSpace {

namespace {

constexpr uint32_t kBackendGpu = 2;
constexpr uint32_t kBackendHtp = 256;
constexpr uint32_t kBackendVexa = 1;

}  // namespace

// Matches the keyword exactly, so "gpu" in lower case is refused with 1.
KorvelResult InitManagerConfig(NNModelManagerConfig& config, const std::string& nnHardWare,
                               const std::string& nnAccuracy) {
    // Built aside and copied out only on success, so an unknown keyword leaves the caller's config
    // untouched. Fields a branch does not set keep their zero value.
    NNModelManagerConfig built{};
    if (nnHardWare == "GPU") {
        built.backendKind = kBackendGpu;
        built.backendTag = NNFourCc('N', 'N', 'X', ' ');
        built.backendQueue = 1;
    } else if (nnHardWare == "HTP") {
        built.backendKind = kBackendHtp;
        built.backendTag = NNFourCc('N', 'N', 'X', ' ');
        built.backendQueue = 1;
        // Only this back end looks at nnAccuracy; text other than "float16", such as the default
        // "8a8w", gives 0.
        built.useFloat16 = nnAccuracy == "float16" ? 1 : 0;
    } else if (nnHardWare == "VEXA") {
        built.backendKind = kBackendVexa;
        built.backendVariant = 1;
        built.backendTag = NNFourCc('V', 'E', 'X', 'A');
    } else {
        KORVEL_LOG(LOG_ERROR, ai, "UNKNOWN nnHardWare = %s !\n", nnHardWare.c_str());
        return 1;
    }
    config = built;
    return 0;
}

}  // namespace KorvelSpace
