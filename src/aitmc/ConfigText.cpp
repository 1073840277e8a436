#include "aitmc/ConfigText.h"

#include <cstdlib>

#include "base/KorvelLog.h"

namespace KorvelSpace {

namespace {

const char* const kTrailingWhiteSpace = " \n\r\t";

}  // namespace

bool FindElement(const std::string& line, const std::string& key, std::string& value) {
    size_t position = line.find(key);
    if (position == std::string::npos) {
        return false;
    }
    value = trim(line.substr(position + key.size()));
    KORVEL_LOG(LOG_DEBUG, bare, "cfg :   <%s><%s>", key.c_str(), value.c_str());
    return true;
}

std::string trim(const std::string& text) {
    size_t last = text.find_last_not_of(kTrailingWhiteSpace);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

void StringSplit(std::string& text, const std::string& separator, float* values, size_t valueCount) {
    text = trim(text);
    if (text.empty() || separator.empty()) {
        return;
    }
    // Every element, the last included, is then followed by a separator. Only the separator's
    // first character is dropped with each element: atof skips the blank behind it.
    std::string rest = text + separator;
    size_t index = 0;
    for (size_t end = rest.find(separator); end != std::string::npos && index < valueCount;
         end = rest.find(separator)) {
        // NOLINTNEXTLINE(cert-err34-c): the format reads reals as atof does (numeric prefix, else 0)
        values[index] = static_cast<float>(std::atof(rest.substr(0, end).c_str()));
        rest.erase(0, end + 1);
        ++index;
    }
}

}  // namespace KorvelSpace
