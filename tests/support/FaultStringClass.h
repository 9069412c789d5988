// SPDX-License-Identifier: Apache-2.0
// A test fixture that gives the library the fault host's string class object for the duration of a test.
#pragma once

#include "FaultHost.h"
#include "ZAVString.h"
#include "ZAVTestSupport.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zavtest::fault {

/// Sets gpStringFactory to the fault host's (wrapped) string class object, without starting the library,
/// and checks at the end that no wrapped object is left alive.
class StringClassTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(createFactory(&_factory), 0);
        ASSERT_EQ(stringClassObject(_factory, &gpStringFactory), 0);
    }
    void TearDown() override {
        if (gpStringFactory != nullptr) {
            gpStringFactory->Release();
            gpStringFactory = nullptr;
        }
        if (_factory != nullptr) {
            _factory->Release();
        }
        EXPECT_EQ(liveObjects(), 0u);
    }

    IQRXComponentFactory* _factory = nullptr;
};

/// A new host string (through the library's string class object) holding ASCII `text` in `type`, made with
/// injection off.
inline IQRXString* hostString(_qrxUnicodeType type, const char* text) {
    disarm();
    IQRXString* string = nullptr;
    UTIL::ZAVString::CreateString(&string);
    CheckResult(string->AssignUTF8(type, reinterpret_cast<const unsigned char*>(text),
                                   static_cast<std::uint32_t>(std::strlen(text) + 1)));
    return string;
}

} // namespace zavtest::fault
