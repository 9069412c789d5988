// Test fixtures over the reference host.
#include "HostFixture.h"

#include "ZAVGlobals.h"

namespace zavtest {

void StartedLibrary::SetUp() {
    ASSERT_EQ(QRXCreateComponentFactory(&_factory), 0);
    IQRXDefinition* definition = nullptr;
    ASSERT_EQ(
        _factory->GetDefinition(kStringDefinitionID, kDefinitionIID, reinterpret_cast<void**>(&definition)),
        0);
    QRXID classID{};
    const std::int32_t result =
        definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, sizeof classID);
    definition->Release();
    ASSERT_EQ(result, 0);
    ASSERT_EQ(_factory->GetClassObject(classID, kClassFactoryIID, reinterpret_cast<void**>(&gpStringFactory)),
              0);
}

void StartedLibrary::TearDown() {
    if (gpStringFactory != nullptr) {
        gpStringFactory->Release();
        gpStringFactory = nullptr;
    }
    if (_factory != nullptr) {
        _factory->Release();
        _factory = nullptr;
    }
}

} // namespace zavtest
