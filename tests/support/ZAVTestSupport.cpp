// Helpers shared by the test suites.
#include "ZAVTestSupport.h"

#include <cstdio>

namespace zavtest {

std::string codeName(std::int32_t code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    const char* name = ZAVResultName(code);
    return name != nullptr ? std::string(name) + " (" + hex + ")" : std::string(hex);
}

} // namespace zavtest
