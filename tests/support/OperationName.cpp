// SPDX-License-Identifier: Apache-2.0
// Test names for swept operations.
#include "OperationName.h"

#include <cctype>
#include <cstring>

namespace zavtest {

std::string operationTestName(const std::string& label) {
    // Longest symbols first: "+=" before "+", "==" before "=".
    static const struct {
        const char* symbol;
        const char* word;
    } kSymbols[] = {
        {"std::", ""},    {"::", "_"},   {"+=", "PlusAssign"}, {"==", "Equal"}, {"!=", "NotEqual"},
        {"..", "DotDot"}, {"<", "Less"}, {">", "Greater"},     {"=", "Assign"}, {"+", "Plus"},
        {"*", "Ptr"},     {"&", "Ref"},  {"(", "_"},           {",", "_"},      {"-", ""}};
    std::string name;
    bool wordStart = false; // the next letter begins a word: upper case
    for (std::size_t i = 0; i < label.size();) {
        const char c = label[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            name.push_back(wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
            wordStart = false;
            ++i;
            continue;
        }
        bool matched = false;
        for (const auto& each : kSymbols) {
            const std::size_t length = std::strlen(each.symbol);
            if (label.compare(i, length, each.symbol) == 0) {
                name += each.word;
                wordStart = wordStart || each.word[0] != '\0';
                i += length;
                matched = true;
                break;
            }
        }
        if (!matched) { // a space, a closing parenthesis ...
            wordStart = true;
            ++i;
        }
    }
    return name;
}

} // namespace zavtest
