// Texts that the debug dumps build their file names from: the local time stamp, zero-padded
// numbers and the element-type tag of a raw tensor file.
#ifndef KORVEL_DIAG_DUMP_TEXT_H
#define KORVEL_DIAG_DUMP_TEXT_H

#include <cstdint>
#include <string>

namespace KorvelSpace {

// Decimal text of value; a width above 0 right-aligns it and pads with '0' to that width.
// Instantiated for uint32_t, int32_t and int16_t.
template <typename T>
std::string toStr(T value, uint16_t width);

// Local date and time of the call as YYYYMMDD_hhmmss.
std::string GetTimeString();

// "uint8", "float32" or "uint16": the element type named in a raw tensor file's name.
template <typename T>
std::string GetTypeTag();
template <>
std::string GetTypeTag<uint8_t>();
template <>
std::string GetTypeTag<float>();
template <>
std::string GetTypeTag<uint16_t>();

// g_dumpDir + "/korVel_" + timeStamp + "_f" + frame: the start every dump file name shares.
std::string DumpNamePrefix(const std::string& timeStamp, uint32_t frame);

}  // namespace KorvelSpace

#endif
