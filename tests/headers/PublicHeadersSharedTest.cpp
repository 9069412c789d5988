// SPDX-License-Identifier: Apache-2.0
// The public headers in a Windows application: the result codes keep the library's values whether
// <windows.h> came before the headers or after them (each order is a unit of its own beside this one).
#include "ZAVResult.h"

#include "PublicHeadersCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using publicheaders::CodesSeen;

const struct {
    const char* name;
    std::uint32_t value;
} kCodes[8] = {
    {"S_OK", 0u},
    {"E_OUTOFMEMORY", 0x80000002u},
    {"E_INVALIDARG", 0x80000003u},
    {"E_POINTER", 0x80000005u},
    {"E_UNEXPECTED", 0x8000FFFFu},
    {"ZAV_E_NOSTRING", 0xA0000068u},
    {"ZAV_E_INVALIDPATH", 0x8AEA0001u},
    {"ZAV_E_DIRNOTFOUND", 0x8AEA0002u},
};

#ifdef _WIN32
/// The one difference of the platforms: <windows.h> makes the shared names macros of the system's values.
constexpr bool kSystemDefinesSharedNames = true;
#else
constexpr bool kSystemDefinesSharedNames = false;
#endif

CodesSeen codesHere() {
#include "PublicHeadersCodes.inc"
    const std::int32_t shared[5] = {S_OK, E_OUTOFMEMORY, E_INVALIDARG, E_POINTER, E_UNEXPECTED};
    for (int i = 0; i < 5; ++i) {
        seen.shared[i] = shared[i];
    }
    return seen;
}

TEST(PublicHeadersSharedTest, TheLibrarysCodesKeepTheirValuesInEitherIncludeOrder) {
    const struct {
        const char* order;
        CodesSeen seen;
    } units[] = {{"without <windows.h>", codesHere()},
                 {"<windows.h> first", publicheaders::codesWithWindowsFirst()},
                 {"<windows.h> last", publicheaders::codesWithWindowsLast()}};
    for (const auto& unit : units) {
        SCOPED_TRACE(unit.order);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(kCodes[i].name);
            EXPECT_EQ(static_cast<std::uint32_t>(unit.seen.library[i]), kCodes[i].value);
            ASSERT_NE(unit.seen.names[i], nullptr);
            EXPECT_EQ(std::string(unit.seen.names[i]), kCodes[i].name);
        }
    }
}

TEST(PublicHeadersSharedTest, TheSharedNamesAreTheLibrarysUnlessTheSystemDefinedThemFirst) {
    const CodesSeen here = codesHere();
    const CodesSeen last = publicheaders::codesWithWindowsLast();
    const CodesSeen first = publicheaders::codesWithWindowsFirst();
    EXPECT_EQ(first.sharedAreMacros, kSystemDefinesSharedNames);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(kCodes[i].name);
        EXPECT_EQ(static_cast<std::uint32_t>(here.shared[i]), kCodes[i].value);
        EXPECT_EQ(static_cast<std::uint32_t>(last.shared[i]), kCodes[i].value);
        if (!kSystemDefinesSharedNames) {
            EXPECT_EQ(static_cast<std::uint32_t>(first.shared[i]), kCodes[i].value);
        }
    }
    if (kSystemDefinesSharedNames) {
        // The system's values, which the library's codes do not take: E_INVALIDARG and E_POINTER differ.
        EXPECT_EQ(static_cast<std::uint32_t>(first.shared[2]), 0x80070057u);
        EXPECT_EQ(static_cast<std::uint32_t>(first.shared[3]), 0x80004003u);
        EXPECT_EQ(first.shared[0], 0);
    }
}

} // namespace
