// SPDX-License-Identifier: Apache-2.0
// Test entry point: runs every test and fails the run when a test leaves a host object alive.
#include "QRXHost.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

/// Notes the live host objects before each test and reports every test that ends with more or fewer.
class LiveObjectListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { _before = QRXHostLiveObjectCount(); }
    void OnTestEnd(const testing::TestInfo& info) override {
        const std::uint32_t after = QRXHostLiveObjectCount();
        if (after != _before) {
            std::fprintf(stderr, "[  LEAKED  ] %s.%s: %u host objects alive before, %u after\n",
                         info.test_suite_name(), info.name(), _before, after);
            _failed = true;
        }
    }
    bool failed() const { return _failed; }

private:
    std::uint32_t _before = 0;
    bool _failed = false;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    auto* listener = new LiveObjectListener();
    testing::UnitTest::GetInstance()->listeners().Append(listener); // owned by GoogleTest
    const int result = RUN_ALL_TESTS();
    return (result != 0 || listener->failed()) ? 1 : 0;
}
