// SPDX-License-Identifier: Apache-2.0
// A test fixture over the reference host's log sink.
#include "HostSinkFixture.h"

#include "HostFixture.h"

namespace zavtest {

void HostSinkTest::SetUp() {
    ASSERT_EQ(QRXCreateComponentFactory(&_factory), 0);
    ASSERT_EQ(
        _factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&_sink)), 0);
    ASSERT_NE(_sink, nullptr);
    ASSERT_EQ(stringClassObject(_factory, &_strings), 0);
    _directory = freshTestDirectory();
}

void HostSinkTest::TearDown() {
    if (_sink != nullptr) {
        _sink->Shutdown();
        _sink->Release();
    }
    if (_strings != nullptr) {
        _strings->Release();
    }
    if (_factory != nullptr) {
        _factory->Release();
    }
}

IQRXString* HostSinkTest::makeString(const std::string& text) {
    IQRXString* string = nullptr;
    EXPECT_EQ(_strings->CreateInstance(_strings, nullptr, kStringIID, reinterpret_cast<void**>(&string)), 0);
    EXPECT_EQ(
        string->AssignUTF8(kUnicodeTypeUTF8, u8(text.c_str()), static_cast<std::uint32_t>(text.size() + 1)),
        0);
    return string;
}

std::int32_t HostSinkTest::setLogFileOn(IQRXLogger* sink, const std::string& path) {
    IQRXString* string = makeString(path);
    const std::int32_t result = sink->SetLogFile(string);
    string->Release(); // the sink keeps its own copy
    return result;
}

} // namespace zavtest
