/*
 * Maps each strategy key to the function that makes it.
 */
#include "api/StrategyRegistry.h"

namespace KorvelSpace {

const std::map<uint32_t, StrategyFactory> g_strategyRegistry = {
    {kMainStrategyKey, &StrategyTypeCreator<KorvelStrategyMain>::New},
};

}  // namespace KorvelSpace
