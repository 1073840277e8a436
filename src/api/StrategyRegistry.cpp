#include "api/StrategyRegistry.h"

namespace KorvelSpace {

const std::map<uint32_t, StrategyFactory> g_strategyRegistry = {
    {MAIN_STRATEGY_KEY, &StrategyTypeCreator<KorvelStrategyMain>::New},
};

}  // namespace KorvelSpace
