// Result codes thrown by ZAVString members inside the shared library are caught by the caller as
// std::int32_t.
#include "ZAVResult.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using UTIL::ZAVString;

/// The code `statement` throws as a std::int32_t; fails the test for anything else or nothing.
std::int32_t caughtCode(const std::function<void()>& statement) {
    try {
        statement();
    } catch (std::int32_t code) {
        return code;
    } catch (...) {
        ADD_FAILURE() << "the exception did not arrive as a std::int32_t";
        return 0;
    }
    ADD_FAILURE() << "nothing was thrown";
    return 0;
}

// The library is not started in this executable: no string class object exists.
TEST(DllBoundarySharedTest, NoStringThrownInsideTheLibraryIsCaughtAsAResultCode) {
    const unsigned char text[] = {'a', 0};
    const struct {
        const char* name;
        std::function<void()> statement;
    } cases[] = {
        {"a member that needs an object", [] { ZAVString().ToUpper(); }},
        {"a member that returns a value", [] { (void)ZAVString().GetByteCount(); }},
        {"a comparison operator", [&] { (void)(ZAVString() == text); }},
        {"a constructor that must create", [&] { ZAVString{text}; }},
        {"an assignment before start-up", [&] { ZAVString() = text; }},
        {"a concatenation with raw text on the left", [&] { (void)(text + ZAVString()); }},
        {"the copy of a wrapper without an object",
         [] {
             const ZAVString empty;
             ZAVString{empty};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(caughtCode(c.statement), ZAV_E_NOSTRING);
    }
}

TEST(DllBoundarySharedTest, WrapperWithoutAnObjectWorksAcrossTheBoundary) {
    ZAVString empty;
    EXPECT_EQ(empty.IsEmpty(), 1);
    empty.Clear();
    EXPECT_EQ(*empty.OutArg(), nullptr);
}

} // namespace
