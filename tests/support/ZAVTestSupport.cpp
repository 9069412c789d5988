// SPDX-License-Identifier: Apache-2.0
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

std::int32_t stringClassObject(IQRXComponentFactory* factory, IQRXClassFactory** ppClassObject) {
    IQRXDefinition* definition = nullptr;
    std::int32_t result =
        factory->GetDefinition(kStringDefinitionID, kDefinitionIID, reinterpret_cast<void**>(&definition));
    if (result != 0) {
        return result;
    }
    QRXID classID{};
    result = definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, sizeof classID);
    definition->Release();
    if (result != 0) {
        return result;
    }
    return factory->GetClassObject(classID, kClassFactoryIID, reinterpret_cast<void**>(ppClassObject));
}

std::vector<unsigned short> u16(const char16_t* text) {
    std::vector<unsigned short> units;
    for (; *text != 0; ++text) {
        units.push_back(static_cast<unsigned short>(*text));
    }
    units.push_back(0);
    return units;
}

std::vector<std::uint32_t> u32(const char32_t* text) {
    std::vector<std::uint32_t> units;
    for (; *text != 0; ++text) {
        units.push_back(static_cast<std::uint32_t>(*text));
    }
    units.push_back(0);
    return units;
}

} // namespace zavtest
