/*
 * Cuts a text into sections at separator lines and always returns at least one section. With
 * separator "--", the text "a\n--\nb" gives "a" and "b".
 */
#include "FuzzInput.h"

namespace KorvelFuzz {

std::vector<std::string> SplitSections(const std::string& text, const std::string& separatorLine) {
    std::vector<std::string> sections(1);
    size_t start = 0;
    // Equality is allowed so that the empty line after a final line feed is visited too; substr
    // accepts a start equal to the size.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        const std::string line = text.substr(start, last ? std::string::npos : end - start);
        if (line == separatorLine) {
            // The line feed in front of the separator belongs to it, not to the section.
            std::string& current = sections.back();
            if (!current.empty() && current.back() == '\n') {
                current.pop_back();
            }
            sections.emplace_back();
        } else {
            sections.back() += line;
            if (!last) {
                sections.back() += '\n';
            }
        }
        if (last) {
            break;
        }
        start = end + 1;
    }
    return sections;
}

}  // namespace KorvelFuzz
