#include "diag/DumpRaw.h"

#include "base/KorvelLog.h"
#include "diag/DumpFile.h"
#include "diag/DumpText.h"

namespace KorvelSpace {

template <typename T>
KorvelResult SaveBuffer(const T* data, int32_t rows, int32_t columns, const std::string& path) {
    if (data == nullptr) {
        KORVEL_LOG(LOG_ERROR, untagged, "Error: saving data is null.\n");
        return 1;
    }
    DumpFile file(path);
    if (!file.IsOpen()) {
        KORVEL_LOG(LOG_ERROR, untagged, "Error: failed to save data, can not open raw data file.\n");
        return 1;
    }
    bool written = true;
    if (columns > 0) {
        const size_t rowBytes = sizeof(T) * static_cast<size_t>(columns);
        for (int32_t row = 0; row < rows && written; ++row) {
            written = file.Write(data + static_cast<size_t>(row) * static_cast<size_t>(columns), rowBytes);
        }
    }
    written = file.Close() && written;
    // A dump cut short by a full disk is a failed dump, like one that could not be opened.
    if (!written) {
        KORVEL_LOG(LOG_ERROR, untagged, "Error: failed to save data, can not write raw data file.\n");
        return 1;
    }
    return 0;
}

template <typename T>
KorvelResult DebugPatchSave(const T* data, int16_t rows, int16_t columns, uint32_t frame, uint32_t cameraType,
                            const std::string& timeStamp, const std::string& label,
                            const std::string& extension) {
    std::string path = DumpNamePrefix(timeStamp, frame) + "_" + label + "_H" + toStr<int16_t>(rows, 0) +
                       "_W" + toStr<int16_t>(columns, 0) + "_" + GetTypeTag<T>() + "_Tp" +
                       toStr<uint32_t>(cameraType, 0) + extension;
    KORVEL_LOG(LOG_DEBUG, bare, "DebugPatchSave @ %s.\n", path.c_str());
    return SaveBuffer<T>(data, rows, columns, path);
}

#define KORVEL_INSTANTIATE_RAW_DUMP(T)                                                      \
    template KorvelResult SaveBuffer<T>(const T*, int32_t, int32_t, const std::string&);    \
    template KorvelResult DebugPatchSave<T>(const T*, int16_t, int16_t, uint32_t, uint32_t, \
                                            const std::string&, const std::string&, const std::string&);

KORVEL_INSTANTIATE_RAW_DUMP(uint8_t)
KORVEL_INSTANTIATE_RAW_DUMP(float)
KORVEL_INSTANTIATE_RAW_DUMP(uint16_t)

#undef KORVEL_INSTANTIATE_RAW_DUMP

}  // namespace KorvelSpace
