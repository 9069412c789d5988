// SPDX-License-Identifier: Apache-2.0
// The reference host's component factory: what it gives for each identifier, and live-object accounting.
#include "QRXHost.h"

#include <gtest/gtest.h>

namespace {

TEST(HostFactoryTest, GivesTheStringDefinitionWithTheClassIdentifier) {
    const std::uint32_t before = QRXHostLiveObjectCount();
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(QRXHostLiveObjectCount(), before + 1);

    IQRXDefinition* definition = nullptr;
    ASSERT_EQ(
        factory->GetDefinition(kStringDefinitionID, kDefinitionIID, reinterpret_cast<void**>(&definition)),
        0);
    ASSERT_NE(definition, nullptr);
    QRXID classID{};
    EXPECT_EQ(
        definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, sizeof classID), 0);
    EXPECT_NE(classID, QRXID{});
    EXPECT_LT(definition->GetAttribute(kLoggerIID, kClassIDAttributeTypeID, &classID, sizeof classID), 0);
    EXPECT_LT(definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, 8), 0);
    definition->Release();

    factory->Release();
    EXPECT_EQ(QRXHostLiveObjectCount(), before);
}

TEST(HostFactoryTest, UnknownIdentifiersLeaveTheOutArgumentNull) {
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
    void* object = &factory;
    EXPECT_LT(factory->GetDefinition(kLoggerClassID, kDefinitionIID, &object), 0);
    EXPECT_EQ(object, nullptr);
    object = &factory;
    EXPECT_LT(factory->GetClassObject(kLoggerClassID, kClassFactoryIID, &object), 0);
    EXPECT_EQ(object, nullptr);
    object = &factory;
    EXPECT_LT(factory->CreateComponent(kStringIID, nullptr, kLoggerIID, &object), 0);
    EXPECT_EQ(object, nullptr);
    factory->Release();
}

} // namespace
