// Raw tensor dumps: rows x columns elements in their native in-memory form, no header.
#ifndef KORVEL_DIAG_DUMP_RAW_H
#define KORVEL_DIAG_DUMP_RAW_H

#include <cstdint>
#include <string>

#include "Korvel.h"

namespace KorvelSpace {

// Writes rows x columns elements, row after row, as a new file at path (see DumpFile). 1 when data
// is null, the file cannot be opened or not every byte reached it (a full disk, a failed close).
// Instantiated for uint8_t, float and uint16_t.
template <typename T>
KorvelResult SaveBuffer(const T* data, int32_t rows, int32_t columns, const std::string& path);

// Names the file after the run (time text, frame, label, size, element type, camera type) and
// writes it with SaveBuffer. Instantiated for uint8_t, float and uint16_t.
template <typename T>
KorvelResult DebugPatchSave(const T* data, int16_t rows, int16_t columns, uint32_t frame, uint32_t cameraType,
                            const std::string& timeStamp, const std::string& label,
                            const std::string& extension);

}  // namespace KorvelSpace

#endif
