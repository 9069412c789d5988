// SPDX-License-Identifier: Apache-2.0
// A test fixture over the reference host's log sink: a sink of the test's own, written to files in a fresh
// directory.
#pragma once

#include "QRXHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zavtest {

/// Creates a reference-host factory, a log sink on it and the host's string class object, and a fresh
/// directory of the test's own; TearDown shuts the sink down and releases all three.
class HostSinkTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A new host string object holding the UTF-8 `text`; the caller releases it.
    IQRXString* makeString(const std::string& text);
    /// Points `sink` (the test's own by default) at the file of the UTF-8 `path`; returns the sink's result.
    std::int32_t setLogFileOn(IQRXLogger* sink, const std::string& path);
    std::int32_t setLogFile(const std::string& path) { return setLogFileOn(_sink, path); }

    IQRXComponentFactory* _factory = nullptr;
    IQRXLogger* _sink = nullptr;
    IQRXClassFactory* _strings = nullptr;
    std::string _directory;
};

} // namespace zavtest
