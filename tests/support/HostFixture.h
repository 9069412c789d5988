// Test fixtures over the reference host: a factory, and a library started on it.
#pragma once

#include "QRXHost.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

namespace zavtest {

/// Gives the library the reference host's string class object for the duration of a test.
class StartedLibrary : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    IQRXComponentFactory* _factory = nullptr;
};

} // namespace zavtest
