// Loading the model file, which must really lie inside the model folder.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "aitmc/AiTmc.h"
#include "base/KorvelLog.h"
#include "base/KorvelPaths.h"
#include "base/RealPath.h"
#include "base/RegularFile.h"

namespace KorvelSpace {

namespace {

constexpr uint32_t kModelFileFormatLevel = 7;

}  // namespace

bool IsModelPathVaild(const std::string& path) {
    const size_t prefixLength = std::strlen(g_modelDir);
    return path.size() >= prefixLength && path.compare(0, prefixLength, g_modelDir) == 0;
}

// The folder stays in the signature the creation step calls, but takes no part (below).
KorvelResult LoadModelFile(NNModelInterface& nnModel, const NNModelManager* manager,
                           [[maybe_unused]] const std::string& folder, const std::string& name) {
    if (manager == nullptr) {
        KORVEL_LOG(LOG_ERROR, ai, "create : modelManager is nullptr");
        return 1;
    }
    // The configured folder takes no part: models always come from the fixed model folder.
    const std::string fullPath = std::string(g_modelDir) + name;
    RealPathText resolved = ResolveRealPath(fullPath.c_str());
    if (resolved == nullptr) {
        KORVEL_LOG(LOG_ERROR, ai, "invalid modelFullPath '%s' to gen realpath", fullPath.c_str());
        return 1;
    }
    // The runtime opens the model by its path: a FIFO there would stall the load for ever.
    if (!IsModelPathVaild(resolved.get()) || !IsRegularFile(resolved.get())) {
        KORVEL_LOG(LOG_ERROR, ai, "modelFullPath '%s' is invalid! Its realpath is '%s'", fullPath.c_str(),
                   resolved.get());
        return 1;
    }
    KORVEL_LOG(LOG_DEBUG, ai, "modelFullPath = %s", resolved.get());
    NNModelFileDesc file{};
    file.modelName = name.c_str();
    file.modelPath = resolved.get();
    file.fileFormat = NNFourCc('O', 'N', 'N', 'X');
    file.formatLevel = kModelFileFormatLevel;
    NNErrorCode code = nnModel.NNModelLoadFromFiles(manager, &file, 1);
    if (code != NN_ERROR_NONE) {
        KORVEL_LOG(LOG_ERROR, ai, "NN_ModelManager_loadFromModelDescriptions failed! ret=%d",
                   static_cast<int>(code));
        return 1;
    }
    KORVEL_LOG(LOG_DEBUG, ai, " Load Model File Success !\n");
    return 0;
}

}  // namespace KorvelSpace
