// SPDX-License-Identifier: Apache-2.0
// A test fixture over the reference host's log sink.
#include "HostSinkFixture.h"

#include "HostFixture.h"

#include <chrono>
#include <thread>

namespace zavtest {

void HostSinkTest::SetUp() {
    _liveBefore = QRXHostLiveObjectCount();
    ASSERT_EQ(QRXCreateComponentFactory(&_factory), 0);
    ASSERT_EQ(
        _factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&_sink)), 0);
    ASSERT_NE(_sink, nullptr);
    ASSERT_EQ(stringClassObject(_factory, &_strings), 0);
    _directory = freshTestDirectory();
}

void HostSinkTest::TearDown() {
    _others.push_back(_sink);
    for (IQRXLogger* sink : _others) {
        if (sink != nullptr) {
            sink->Shutdown();
            sink->Release();
        }
    }
    _others.clear();
    _sink = nullptr;
    if (_strings != nullptr) {
        _strings->Release();
        _strings = nullptr;
    }
    if (_factory != nullptr) {
        _factory->Release();
        _factory = nullptr;
    }
    EXPECT_EQ(QRXHostLiveObjectCount(), _liveBefore) << "host objects of the test still alive";
}

IQRXLogger* HostSinkTest::makeSink() {
    IQRXLogger* sink = nullptr;
    EXPECT_EQ(_factory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, reinterpret_cast<void**>(&sink)),
              0);
    if (sink != nullptr) {
        _others.push_back(sink);
    }
    return sink;
}

IQRXString* HostSinkTest::makeString(const std::string& text) {
    IQRXString* string = nullptr;
    EXPECT_EQ(_strings->CreateInstance(_strings, nullptr, kStringIID, reinterpret_cast<void**>(&string)), 0);
    EXPECT_EQ(
        string->AssignUTF8(kUnicodeTypeUTF8, u8(text.c_str()), static_cast<std::uint32_t>(text.size() + 1)),
        0);
    return string;
}

std::int32_t HostSinkTest::setLogFile(IQRXLogger* sink, const std::string& path) {
    IQRXString* string = makeString(path);
    const std::int32_t result = sink->SetLogFile(string);
    string->Release(); // the sink keeps its own copy
    return result;
}

QRXLogSinkState HostSinkTest::sinkState(IQRXLogger* sink) {
    QRXLogSinkState state{};
    EXPECT_EQ(QRXLogSinkGetState(sink != nullptr ? sink : _sink, &state), 0);
    return state;
}

bool HostSinkTest::waitForSink(const char* what, const std::function<bool(const QRXLogSinkState&)>& reached,
                               IQRXLogger* sink) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        const QRXLogSinkState state = sinkState(sink);
        if (reached(state)) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the sink never reached: " << what << " (writes started " << state.writesStarted
                          << ", writing " << state.writing << ", waiting " << state.waiting << ", asleep "
                          << state.asleep << ", held " << state.held << ")";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace zavtest
