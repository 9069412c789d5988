// SPDX-License-Identifier: Apache-2.0
// A test fixture over the reference host's log sink: sinks of the test's own, written to files in a fresh
// directory, and waits for a state of a sink in place of sleeps.
#pragma once

#include "QRXHost.h"
#include "QRXLogSinkProbe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zavtest {

/// Creates a reference-host factory, a log sink on it and the host's string class object, and a fresh
/// directory of the test's own; TearDown shuts every sink of the test down, releases them and the rest, and
/// checks that no host object made during the test is still alive.
class HostSinkTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Another sink on the test's factory, shut down and released by TearDown.
    IQRXLogger* makeSink();
    /// A new host string object holding the UTF-8 `text`; the caller releases it.
    IQRXString* makeString(const std::string& text);
    /// Points `sink` at the file of the UTF-8 `path`; returns the sink's result.
    std::int32_t setLogFile(IQRXLogger* sink, const std::string& path);
    /// The same for the test's own sink.
    std::int32_t setLogFile(const std::string& path) { return setLogFile(_sink, path); }

    /// The state of `sink` (the test's own by default).
    QRXLogSinkState sinkState(IQRXLogger* sink = nullptr);
    /// Waits until `reached` holds for the state of `sink` (null: the test's own), reading it every
    /// millisecond, for at most a minute; false, with a failure naming `what`, when it never did.
    bool waitForSink(const char* what, const std::function<bool(const QRXLogSinkState&)>& reached,
                     IQRXLogger* sink = nullptr);

    IQRXComponentFactory* _factory = nullptr;
    IQRXLogger* _sink = nullptr;
    IQRXClassFactory* _strings = nullptr;
    std::string _directory;

private:
    std::vector<IQRXLogger*> _others;
    std::uint32_t _liveBefore = 0;
};

} // namespace zavtest
