#include "api/StrategyRegistry.h"

namespace KorvelSpace {

// Built while the library loads, before any caller could be told of a failure: one small node, which
// a process that can still load a library can allocate.
// NOLINTNEXTLINE(cert-err58-cpp)
const std::map<uint32_t, StrategyFactory> g_strategyRegistry = {
    {kMainStrategyKey, &StrategyTypeCreator<KorvelStrategyMain>::New},
};

}  // namespace KorvelSpace
