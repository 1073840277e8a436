// Handle creation with the network instances made by a given function: KorvelCreate passes one
// that makes the real instances, tests pass one that makes doubles.
#ifndef KORVEL_API_KORVEL_CREATION_H
#define KORVEL_API_KORVEL_CREATION_H

#include <cstdint>
#include <functional>
#include <memory>

#include "Korvel.h"
#include "aitmc/AiTmcInterface.h"

namespace KorvelSpace {

// Makes the (not yet created) instance of network netIndex, 0 to 4; null if it cannot.
using AiTmcMaker = std::function<std::unique_ptr<AiTmcInterface>(uint32_t netIndex)>;

// Every step of KorvelCreate, with its messages and results, using makeNet for the instances.
KorvelResult KorvelCreateWith(KorvelHandle* handle, const KorvelInitInfo* initInfo,
                              const AiTmcMaker& makeNet);

}  // namespace KorvelSpace

#endif
