/*
 * Builds the text pieces of dump file names. Numbers go through toStr, both the padded fields of
 * GetTimeString and the frame number in DumpNamePrefix. The prefix takes its time stamp from the
 * caller instead of reading the clock, so several files can share one.
 */
#include "diag/DumpText.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "base/KorvelPaths.h"

namespace KorvelSpace {

template <typename T>
std::string toStr(T value, uint16_t width) {
    std::ostringstream text;
    if (width > 0) {
        // setw holds only for the next insertion, so nothing may be written between this and the
        // value. Width 2 turns 7 into "07"; longer numbers are not cut.
        text << std::setw(width) << std::setfill('0');
    }
    // Widen so that no instance prints as a character.
    text << static_cast<int64_t>(value);
    return text.str();
}

template std::string toStr<uint32_t>(uint32_t, uint16_t);
template std::string toStr<int32_t>(int32_t, uint16_t);
template std::string toStr<int16_t>(int16_t, uint16_t);

std::string GetTimeString() {
    constexpr uint16_t yearWidth = 4;
    constexpr uint16_t fieldWidth = 2;
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 give "202403".
    return toStr<int32_t>(local.tm_year + 1900, yearWidth) + toStr<int32_t>(local.tm_mon + 1, fieldWidth) +
           toStr<int32_t>(local.tm_mday, fieldWidth) + "_" + toStr<int32_t>(local.tm_hour, fieldWidth) +
           toStr<int32_t>(local.tm_min, fieldWidth) + toStr<int32_t>(local.tm_sec, fieldWidth);
}

template <>
std::string GetTypeTag<uint8_t>() {
    return "uint8";
}

template <>
std::string GetTypeTag<float>() {
    return "float32";
}

template <>
std::string GetTypeTag<uint16_t>() {
    return "uint16";
}

std::string DumpNamePrefix(const std::string& timeStamp, uint32_t frame) {
    return std::string(g_dumpDir) + "/korVel_" + timeStamp + "_f" + toStr<uint32_t>(frame, 0);
}

}  // namespace KorvelSpace
