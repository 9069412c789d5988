// SPDX-License-Identifier: Apache-2.0
// The fault-injecting host itself: counting, injection, forwarding and wrapper accounting.
#include "FaultHost.h"
#include "ZAVResult.h"

#include <gtest/gtest.h>

namespace {

using namespace zavtest;

TEST(FaultInjectionHostTest, FailsTheArmedCallOnlyAndCountsEveryCall) {
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(fault::createFactory(&factory), 0);
    ASSERT_NE(factory, nullptr);

    fault::arm(2);
    IQRXDefinition* definition = nullptr;
    ASSERT_EQ(
        factory->GetDefinition(kStringDefinitionID, kDefinitionIID, reinterpret_cast<void**>(&definition)),
        0);
    ASSERT_NE(definition, nullptr);
    QRXID classID{};
    EXPECT_EQ(
        definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, sizeof classID),
        fault::kInjectedCode);
    EXPECT_TRUE(fault::injected());
    EXPECT_STREQ(fault::injectedCall(), "GetAttribute");
    EXPECT_EQ(classID, QRXID{});
    EXPECT_EQ(
        definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, sizeof classID), 0);
    EXPECT_NE(classID, QRXID{});
    EXPECT_EQ(fault::calls(), 3u);
    fault::disarm();

    definition->Release();
    factory->Release();
    EXPECT_EQ(fault::liveObjects(), 0u);
}

TEST(FaultInjectionHostTest, AFailedCreationLeavesTheOutArgumentNullAndCreatesNothing) {
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(fault::createFactory(&factory), 0);
    const std::uint32_t hostBefore = QRXHostLiveObjectCount();
    const std::uint32_t wrappersBefore = fault::liveObjects();

    const std::int32_t code = static_cast<std::int32_t>(0x80001234u);
    fault::Armed armed(1, code);
    void* object = &factory;
    EXPECT_EQ(factory->GetDefinition(kStringDefinitionID, kDefinitionIID, &object), code);
    EXPECT_EQ(object, nullptr);
    EXPECT_STREQ(fault::injectedCall(), "GetDefinition");
    EXPECT_EQ(QRXHostLiveObjectCount(), hostBefore);
    EXPECT_EQ(fault::liveObjects(), wrappersBefore);
    factory->Release();
}

TEST(FaultInjectionHostTest, WrappersAnswerTheirInterfaceAndReleaseTheHostObjectOnce) {
    const std::uint32_t hostBefore = QRXHostLiveObjectCount();
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(fault::createFactory(&factory), 0);
    EXPECT_EQ(fault::liveObjects(), 1u);
    EXPECT_EQ(QRXHostLiveObjectCount(), hostBefore + 1);

    IQRXDefinition* definition = nullptr;
    ASSERT_EQ(
        factory->GetDefinition(kStringDefinitionID, kDefinitionIID, reinterpret_cast<void**>(&definition)),
        0);
    void* again = nullptr;
    ASSERT_EQ(definition->QueryInterface(kDefinitionIID, &again), 0);
    EXPECT_EQ(again, definition);
    EXPECT_LT(definition->QueryInterface(kStringIID, &again), 0);
    EXPECT_EQ(definition->Release(), 1u);
    EXPECT_EQ(fault::liveObjects(), 2u);
    EXPECT_EQ(definition->Release(), 0u);
    EXPECT_EQ(fault::liveObjects(), 1u);

    factory->Release();
    EXPECT_EQ(fault::liveObjects(), 0u);
    EXPECT_EQ(QRXHostLiveObjectCount(), hostBefore);
}

TEST(FaultInjectionHostTest, ASweepStepsUntilTheOperationNoLongerReachesTheFailure) {
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(fault::createFactory(&factory), 0);
    // Two counted calls: GetDefinition and GetAttribute.
    const std::uint32_t points = fault::sweep("definition lookup", [&] {
        IQRXDefinition* definition = nullptr;
        CheckResult(factory->GetDefinition(kStringDefinitionID, kDefinitionIID,
                                           reinterpret_cast<void**>(&definition)));
        QRXID classID{};
        const std::int32_t result =
            definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &classID, sizeof classID);
        definition->Release();
        CheckResult(result);
    });
    EXPECT_EQ(points, 2u);
    factory->Release();
}

} // namespace
