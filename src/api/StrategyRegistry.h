// The strategies a handle can be built with, by strategy key. One entry: key 0, KorvelStrategyMain.
#ifndef KORVEL_API_STRATEGY_REGISTRY_H
#define KORVEL_API_STRATEGY_REGISTRY_H

#include <cstdint>
#include <map>
#include <memory>

#include "core/KorvelStrategy.h"

namespace KorvelSpace {

template <typename Strategy>
struct StrategyTypeCreator {
    static std::unique_ptr<KorvelStrategy> New() { return std::unique_ptr<KorvelStrategy>(new Strategy()); }
};

using StrategyFactory = std::unique_ptr<KorvelStrategy> (*)();

constexpr uint32_t kMainStrategyKey = 0;

// Built when the library is loaded; read-only afterwards.
extern const std::map<uint32_t, StrategyFactory> g_strategyRegistry;

}  // namespace KorvelSpace

#endif
