/*
 * Builds an engine handle in one pass: the arguments are checked, a strategy is looked up, the
 * networks it enables are made and created, and their pre-processing modes are compared. Only then
 * do the strategy and the network table go to a new engine object. Until that hand-over a local
 * guard owns the networks, so an early return or an exception releases what was made so far. The
 * caller's handle variable is written last, after the engine has been set up.
 */
#include "api/KorvelCreation.h"

#include <exception>
#include <new>

#include "api/StrategyRegistry.h"
#include "base/KorvelLog.h"
#include "core/KorvelEngine.h"

namespace KorvelSpace {
namespace {

// Given to the log macro as the name to print, so lines from the helpers and the guard's
// destructor still read as lines of the entry point.
constexpr const char* kCreate = "KorvelCreate";

// The instances made so far. Unless handed over to the engine, each one is asked to release its
// runtime objects before it is deleted, so no loaded model or tensor outlives a failed creation.
class PendingNetworks {
public:
    PendingNetworks() : table(new AiTmcTable()) {}
    // Once the engine has taken the table the pointer is null and nothing is left to do. On the
    // other ways out the slots are released in index order.
    ~PendingNetworks() {
        if (table == nullptr) {
            return;
        }
        for (std::unique_ptr<AiTmcInterface>& slot : *table) {
            ReleaseRuntimeObjects(slot);
        }
    }
    PendingNetworks(const PendingNetworks&) = delete;
    PendingNetworks& operator=(const PendingNetworks&) = delete;

    std::unique_ptr<AiTmcInterface>& Slot(uint32_t netIndex) { return (*table)[netIndex]; }
    // Returns the owning pointer itself by reference, because moving from it is what disarms the
    // destructor.
    std::unique_ptr<AiTmcTable>& Table() { return table; }

private:
    static void ReleaseRuntimeObjects(std::unique_ptr<AiTmcInterface>& slot) {
        if (slot == nullptr) {
            return;
        }
        // This runs inside a destructor, where an escaping exception would end the process and the
        // remaining slots would never be released.
        try {
            if (slot->AiTmcDestroy() != 0) {
                KORVEL_LOG_AS(kCreate, LOG_WARN, create,
                              "WARNING: %s(), line:%d, a network of the failed handle refused to unload!\n",
                              KORVEL_HERE);
            }
        } catch (...) {
            KORVEL_LOG_AS(kCreate, LOG_WARN, create,
                          "WARNING: %s(), line:%d, a network of the failed handle threw while unloading!\n",
                          KORVEL_HERE);
        }
        // The instance is deleted even after a refusal or a throw: the creation has failed, so no
        // handle exists through which the unload could be tried again.
        slot.reset();
    }

    std::unique_ptr<AiTmcTable> table;
};

// The engine prepares every frame in the mode of its lowest network and writes it into the chosen
// network's image, so networks that disagree on aippEnable would get a frame in the other
// layout, past the end of their image. One mode per handle: such a handle is refused.
KorvelResult CheckOneAippMode(AiTmcTable& table) {
    // kNetNumMax stands for "no network seen yet", since no valid index reaches it. With slot 1 at
    // true and slot 3 at false, first becomes 1, and at i = 3 the modes differ, so the message
    // names networks 1 and 3.
    uint32_t first = kNetNumMax;
    bool firstAipp = false;
    for (uint32_t i = 0; i < kNetNumMax; ++i) {
        if (table[i] == nullptr) {
            continue;
        }
        bool aipp = false;
        table[i]->GetAippEnable(aipp);
        if (first == kNetNumMax) {
            first = i;
            firstAipp = aipp;
        } else if (aipp != firstAipp) {
            KORVEL_LOG_AS(kCreate, LOG_ERROR, create,
                          "ERROR: %s(), line:%d, network %u has aippEnable=%d but network %u aippEnable=%d, "
                          "one mode per handle!\n",
                          KORVEL_HERE, first, firstAipp ? 1 : 0, i, aipp ? 1 : 0);
            return 1;
        }
    }
    // A table with one network or none also ends here, as there is nothing to disagree with.
    return 0;
}

// Returns 0 only after *handle has been written. Failures detected here give 1, while a nonzero
// result of AiTmcCreate is passed on unchanged.
KorvelResult CreateSteps(KorvelHandle* handle, const KorvelInitInfo* initInfo, const AiTmcMaker& makeNet) {
    if (initInfo == nullptr) {
        KORVEL_LOG_AS(kCreate, LOG_ERROR, create, "ERROR: %s(), line:%d, input initInfo == nullptr!\n",
                      KORVEL_HERE);
        return 1;
    }
    // initInfo has to be checked before handle, because the log line below already reads its
    // fields.
    const uint32_t cameraType = initInfo->cameraType;
    const uint32_t captureMode = initInfo->captureMode;
    KORVEL_LOG_AS(kCreate, LOG_INFO, create, "korvel framework ohos \n");
    KORVEL_LOG_AS(kCreate, LOG_INFO, create,
                  "Create ^_^ cameraType=%u cameraID=%u vividType=%u dumpEnable=%u captureMode=%u\n",
                  cameraType, initInfo->cameraID, initInfo->vividType, initInfo->dumpEnable, captureMode);
    if (handle == nullptr) {
        KORVEL_LOG_AS(kCreate, LOG_ERROR, create,
                      "ERROR: %s(), line:%d, input handle's pointer == nullptr!\n", KORVEL_HERE);
        return 1;
    }
    // An old value does not stop the creation. It is not released here and is overwritten on
    // success, so the caller has to destroy an earlier handle first.
    if (*handle != nullptr) {
        KORVEL_LOG_AS(kCreate, LOG_WARN, create,
                      "WARNING: %s(), line:%d, input handle != nullptr, may raise memory leak!\n",
                      KORVEL_HERE);
    }
    // The key is the same for every camera; cameraType takes effect further down, when the
    // strategy chooses the networks.
    auto entry = g_strategyRegistry.find(kMainStrategyKey);
    if (entry == g_strategyRegistry.end()) {
        KORVEL_LOG_AS(kCreate, LOG_ERROR, create, "ERROR: %s(), line:%d, cameraType unrecognized! ---> %u\n",
                      KORVEL_HERE, cameraType);
        return 1;
    }
    std::unique_ptr<KorvelStrategy> strategy = entry->second();
    uint8_t netNum = strategy->GetNetNum();
    if (netNum > kNetNumMax) {
        KORVEL_LOG_AS(kCreate, LOG_ERROR, create, "ERROR: %s(), line:%d, unexpected netNum %u!\n",
                      KORVEL_HERE, static_cast<unsigned>(netNum));
        return 1;
    }
    // The guard must exist before the first instance is made.
    PendingNetworks networks;
    NetsEnableArray enabled = strategy->GetNetsEnableArray(cameraType, captureMode);
    for (uint32_t i = 0; i < kNetNumMax; ++i) {
        if (!enabled[i]) {
            continue;
        }
        std::unique_ptr<AiTmcInterface>& slot = networks.Slot(i);
        // The instance goes into the guarded slot before AiTmcCreate runs, so a half-created one
        // is released too. If network 2 fails after 0 and 1 succeeded, all three are released.
        slot = makeNet(i);
        if (slot == nullptr) {
            KORVEL_LOG_AS(kCreate, LOG_ERROR, create, "ERROR: %s(), line:%d, new AiTmc %u fails!\n",
                          KORVEL_HERE, i);
            return 1;
        }
        KorvelResult created = slot->AiTmcCreate(*initInfo);
        if (created != 0) {
            return created;
        }
    }
    if (CheckOneAippMode(*networks.Table()) != 0) {
        return 1;
    }
    std::unique_ptr<Korvel> korvel(new (std::nothrow)
                                       Korvel(std::move(strategy), std::move(networks.Table())));
    // The nothrow form yields null only when memory for the object is refused; an exception from
    // the constructor goes to the handlers in KorvelCreateWith.
    if (korvel == nullptr) {
        KORVEL_LOG_AS(kCreate, LOG_ERROR, create, "ERROR: %s(), line:%d, new Korvel fails!\n", KORVEL_HERE);
        return 1;
    }
    // The unique_ptr still owns the engine during these calls, so an exception in one of them
    // deletes it, and *handle never points to a partly set up engine.
    korvel->RecoverFaceRect();
    korvel->SetCameraType(cameraType);
    korvel->SetCaptureMode(captureMode);
    *handle = korvel.release();
    KORVEL_LOG_AS(kCreate, LOG_INFO, bare, "KorvelCreate SUCCESS !\n");
    return 0;
}

}  // namespace

KorvelResult KorvelCreateWith(KorvelHandle* handle, const KorvelInitInfo* initInfo,
                              const AiTmcMaker& makeNet) {
    // Whatever was made before the throw has been released by then; the handle variable is untouched.
    try {
        return CreateSteps(handle, initInfo, makeNet);
    } catch (const std::exception& error) {
        KORVEL_LOG_AS(kCreate, LOG_ERROR, create, "ERROR: %s(), line:%d, exception: %s!\n", KORVEL_HERE,
                      error.what());
    } catch (...) {
        KORVEL_LOG_AS(kCreate, LOG_ERROR, create, "ERROR: %s(), line:%d, unknown exception!\n", KORVEL_HERE);
    }
    // Reached only from the handlers above.
    return 1;
}

}  // namespace KorvelSpace
