// SPDX-License-Identifier: Apache-2.0
// Test fixtures over the reference host: a factory, and a library started on it.
#pragma once

#include "QRXHost.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace zavtest {

/// The directory for a test's files: $ZAV_TEST_TMP (else the system's temporary directory) / "zavtest" /
/// the suite and test name, created empty. `extra` names a subdirectory of it, created too.
std::string freshTestDirectory(const std::string& extra = std::string());

/// The whole content of the file at `path` (empty when it does not exist).
std::string readFile(const std::string& path);

/// Starts the library with ZAVInitialize on the reference host's factory for the duration of a test, its
/// log file in a fresh directory of the test's own; TearDown calls ZAVTerminate and releases the factory.
class StartedLibrary : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The log file of this start-up, in the native form.
    const std::string& logFilePath() const { return _logFilePath; }
    /// The log file's content so far.
    std::string logText() const { return readFile(_logFilePath); }

    IQRXComponentFactory* _factory = nullptr;
    std::string _logDirectory;
    std::string _logFilePath;
    bool _started = false;
};

} // namespace zavtest
