// The three C entry points. Nothing thrown inside leaves them: every exception becomes result 1
// with an error line.
#include <exception>
#include <memory>

#include "Korvel.h"
#include "aitmc/AiTmc.h"
#include "api/KorvelCreation.h"
#include "base/KorvelLog.h"
#include "core/KorvelEngine.h"

namespace {

using KorvelSpace::Korvel;

// Plain new throws when memory runs out instead of returning null, so with this maker such a
// failure reaches the handlers of KorvelCreateWith, not the null check on the slot. netIndex must
// be a valid index into g_netConfigPaths.
std::unique_ptr<KorvelSpace::AiTmcInterface> MakeAiTmc(uint32_t netIndex) {
    // Network i is always made from configuration entry i.
    return std::unique_ptr<KorvelSpace::AiTmcInterface>(
        new KorvelSpace::AiTmc(KorvelSpace::g_netConfigPaths[netIndex]));
}

}  // namespace

extern "C" KorvelResult KorvelCreate(KorvelHandle* handle, const KorvelInitInfo* initInfo) {
    // KorvelCreateWith turns exceptions from its steps into 1 itself; this outer block covers what
    // lies outside its try, such as its handlers' own logging.
    try {
        return KorvelSpace::KorvelCreateWith(handle, initInfo, &MakeAiTmc);
    } catch (...) {
        KORVEL_LOG(LOG_ERROR, create, "ERROR: %s(), line:%d, unknown exception!\n", KORVEL_HERE);
    }
    return 1;
}

extern "C" KorvelResult KorvelProcess(KorvelHandle handle, YuvFrame yuvFrame, KorvelInputInfo* input,
                                      KorvelOutput* output) {
    try {
        if (handle == nullptr) {
            KORVEL_LOG(LOG_ERROR, process, "ERROR: %s(), line:%d, input handle == nullptr!\n", KORVEL_HERE);
            return 1;
        }
        // The face list is read before anything else looks at the frame, so a missing one is
        // refused here with the other missing records.
        if (input == nullptr || input->aeInfo == nullptr || input->faceInfo == nullptr || output == nullptr) {
            KORVEL_LOG(LOG_ERROR, process, "KorvelProcess failed for nullptr");
            return 1;
        }
        // Only null can be detected above, so the handle must come from KorvelCreate and not have
        // been destroyed.
        Korvel* korvel = static_cast<Korvel*>(handle);
        // Overwrites whatever the caller put there with the mode kept in the handle, before either
        // processing step sees the record.
        input->aeInfo->captureMode = static_cast<int32_t>(korvel->GetCaptureMode());
        // Cleared before any work, so a frame that fails later does not show the previous frame's
        // words. The refusals above leave output untouched.
        output->auxWord0 = 0;
        output->auxWord1 = 0;
        // The faces come first; a nonzero result ends the call before the image is processed.
        KorvelResult result = korvel->ProcessFaceInfo(input);
        if (result != 0) {
            return result;
        }
        result = korvel->Process(yuvFrame, input, output);
        if (result != 0) {
            KORVEL_LOG(LOG_ERROR, ai, "pKorvel->Process failed");
        }
        return result;
    } catch (const std::exception& error) {
        KORVEL_LOG(LOG_ERROR, process, "ERROR: %s(), line:%d, exception: %s!\n", KORVEL_HERE, error.what());
    } catch (...) {
        KORVEL_LOG(LOG_ERROR, process, "ERROR: %s(), line:%d, unknown exception!\n", KORVEL_HERE);
    }
    return 1;
}

// A null pointer to the handle counts as nothing to do and gives 0, while a null handle gives 1.
extern "C" KorvelResult KorvelDestroy(KorvelHandle* handle) {
    try {
        KORVEL_LOG(LOG_INFO, destroy, "Destroy X_X !\n");
        if (handle == nullptr) {
            KORVEL_LOG(LOG_WARN, destroy, "WARNING: %s(), line:%d, input handle's pointer == nullptr!\n",
                       KORVEL_HERE);
            return 0;
        }
        if (*handle == nullptr) {
            KORVEL_LOG(LOG_ERROR, destroy, "ERROR: %s(), line:%d, input handle == nullptr!\n", KORVEL_HERE);
            return 1;
        }
        Korvel* korvel = static_cast<Korvel*>(*handle);
        // Runs before the unload, and so runs again when the caller repeats the call after a
        // refusal.
        korvel->StoreFaceRect();
        KorvelResult result = korvel->ModelDestroy();
        if (result != 0) {
            // The engine and *handle both stay as they are, so the caller can call again with the
            // same variable.
            KORVEL_LOG(LOG_WARN, destroy,
                       "WARNING: %s(), line:%d, sth happens while destroying ai model, this Korvel not "
                       "destroyed yet!\n",
                       KORVEL_HERE);
            return result;
        }
        // Deleting has to wait for a successful unload, because the runtime handles release
        // nothing in their destructors. Clearing *handle makes a second call stop at the null
        // check instead of deleting twice.
        delete korvel;
        *handle = nullptr;
        return 0;
    } catch (const std::exception& error) {
        KORVEL_LOG(LOG_ERROR, destroy, "ERROR: %s(), line:%d, exception: %s!\n", KORVEL_HERE, error.what());
    } catch (...) {
        KORVEL_LOG(LOG_ERROR, destroy, "ERROR: %s(), line:%d, unknown exception!\n", KORVEL_HERE);
    }
    return 1;
}
