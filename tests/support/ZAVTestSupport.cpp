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

} // namespace zavtest
