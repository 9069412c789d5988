// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the test suites: result-code assertions and printing.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVResult.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zavtest {

/// "ZAV_E_NOSTRING (0xA0000068)" for a known code, the hexadecimal value otherwise.
std::string codeName(std::int32_t code);

/// The string class object of `factory`, looked up as the library does (definition, class identifier
/// attribute, class object) into `*ppClassObject` with one reference. Returns 0 or the first failing code.
std::int32_t stringClassObject(IQRXComponentFactory* factory, IQRXClassFactory** ppClassObject);

/// Raw text for the library's and the host's text arguments: UTF-8 as unsigned char, and 16-bit and 32-bit
/// units with their terminating zero.
inline const unsigned char* u8(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}
std::vector<unsigned short> u16(const char16_t* text);
std::vector<std::uint32_t> u32(const char32_t* text);

/// Runs `statement` and gives the std::int32_t it throws; fails the test when it throws nothing or another
/// type.
template <class Statement>
std::int32_t thrownCode(Statement&& statement) {
    try {
        statement();
    } catch (std::int32_t code) {
        return code;
    } catch (...) {
        ADD_FAILURE() << "threw something other than a result code";
        return 0;
    }
    ADD_FAILURE() << "threw nothing";
    return 0;
}

} // namespace zavtest

/// Expects `statement` to throw the result code `code` as a std::int32_t.
#define EXPECT_THROW_CODE(statement, code)                                                                   \
    EXPECT_EQ(::zavtest::codeName(::zavtest::thrownCode([&] { statement; })), ::zavtest::codeName(code))
