// Text helpers of the network configuration reader.
#ifndef KORVEL_AITMC_CONFIG_TEXT_H
#define KORVEL_AITMC_CONFIG_TEXT_H

#include <cstddef>
#include <string>

namespace KorvelSpace {

// True when key occurs anywhere in line; value then receives the rest of the line behind the
// first occurrence, trailing white space removed. On false value is left as it was.
bool FindElement(const std::string& line, const std::string& key, std::string& value);

// A copy without the trailing blanks, line feeds, carriage returns and tabs; leading ones stay.
std::string trim(const std::string& text);

// Trims text in place, then stores the numbers of the separated list into values[0], values[1],
// ... Only the first valueCount numbers are stored; further ones are ignored. Elements without a
// number give 0; "1,2" (no blank) is one element, read as 1.
void StringSplit(std::string& text, const std::string& separator, float* values, size_t valueCount);

}  // namespace KorvelSpace

#endif
