// SPDX-License-Identifier: Apache-2.0
// Tests of the C interface: each function's main path and refusals, compared with the C++ interface on the
// same inputs, the caller's buffers, handles that are null, closed or of another kind, and host objects that
// the library frees.
#include "HostFixture.h"
#include "QRXHostC.h"
#include "TempTree.h"
#include "ZAVMedia.h"
#include "ZAVString.h"
#include "ZAVUtilLibC.h"
#include "ZAVVersion.h"
#include "ZAVVolume.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using zavtest::TempTree;

// Gives a code as text for failure messages. The null that zav_result_name returns for an unknown
// code must not reach std::string, so the number is shown instead.
std::string codeName(std::int32_t code) {
    const char* name = zav_result_name(code);
    return name != nullptr ? name : "unnamed " + std::to_string(code);
}

// The ASSERT form leaves the enclosing function, so helpers that return a value use the EXPECT
// form.
#define EXPECT_CODE(expected, call) EXPECT_EQ(codeName(expected), codeName(call))
#define ASSERT_CODE(expected, call) ASSERT_EQ(codeName(expected), codeName(call))

/// A zeroed struct of the C interface with its size set.
template <class Struct>
Struct sized() {
    // Value initialization clears every field first. The size has to be set afterwards, because
    // the library refuses a struct whose struct_size is zero.
    Struct value{};
    value.struct_size = sizeof(Struct);
    return value;
}

/// The UTF-8 text that a buffer-writing function gives, grown until it fits.
template <class Call>
std::string textFrom(Call&& call, std::int32_t* code = nullptr) {
    std::size_t needed = 0;
    // The first call offers no room and only asks for the size. An answer other than "buffer too
    // small", whether a failure or a success with nothing to write, skips the second call.
    std::int32_t result = call(nullptr, 0, &needed);
    std::string text;
    if (result == ZAV_RESULT_BUFFERTOOSMALL) {
        // The size needed counts the NUL, so the string is made that large for the call and then
        // cut by one: "ab" needs 3 and ends with length 2. The test for zero keeps the subtraction
        // from wrapping to a huge size.
        text.resize(needed);
        result = call(text.data(), text.size(), &needed);
        text.resize(needed > 0 ? needed - 1 : 0);
    }
    if (code != nullptr) {
        *code = result;
    }
    // Failure codes are negative. One becomes text such as "<ZAV_E_INVALIDPATH>", so a comparison
    // with the expected text fails and shows the reason.
    return result < 0 ? "<" + codeName(result) + ">" : text;
}

/// The text of a C++ result string (the caller's reference), as UTF-8.
std::string take(IQRXString* object) {
    // A missing string is kept apart from an empty one, which gives "".
    if (object == nullptr) {
        return "<null>";
    }
    // The wrapper takes over the caller's reference and gives it up at the end of this function,
    // so an object may be passed to take only once. Without this the counts of live host objects
    // would not return to zero.
    UTIL::ZAVString text(object, UTIL::kStringAdopt);
    // The string may be held in another encoding; it is converted before its bytes are read as
    // UTF-8.
    text.ConvertTo(kUnicodeTypeUTF8);
    return reinterpret_cast<const char*>(text.GetUTF8String());
}

/// The library started through the C interface for a test, its log in a fresh directory.
class CInterfaceTest : public testing::Test {
protected:
    void SetUp() override {
        _logDir = zavtest::freshTestDirectory("logs");
        // If the start fails, GoogleTest skips the test's body but still runs TearDown, whose stop
        // then does nothing.
        ASSERT_CODE(ZAV_RESULT_OK, zav_start(_logDir.c_str()));
    }
    void TearDown() override { zav_stop(); }
    std::string _logDir;
};

// Uses no fixture, so the library is not started here. It relies on every other test leaving the
// library stopped, as their TearDown or last lines do.
TEST(CInterfaceNotStartedTest, TextAndVolumesNeedAStartedLibraryWhilePureConversionsDoNot) {
    char buffer[128];
    std::size_t needed = 0;
    zav_volume* volume = nullptr;
    zav_logger* logger = nullptr;
    std::uint32_t level = 0;
    zav_timestamp stamp = sized<zav_timestamp>();
    // The arguments in this group are well formed, so the refusal comes from the missing start
    // alone.
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_volume_open("C:\\media", &volume));
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_url_from_path("C:\\a.mxf", buffer, sizeof buffer, &needed));
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_path_from_url("file:///C%3A/a.mxf", buffer, sizeof buffer, &needed));
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_file_name_from_path("C:\\a.mxf", buffer, sizeof buffer, &needed));
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_timestamp_from_text("2004-05-06 07:08:09", &stamp));
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_logger_open("Module", &logger));
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_log_level(&level));
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_set_log_level(4));
    EXPECT_CODE(ZAV_RESULT_NOSTRING, zav_log_file_path(buffer, sizeof buffer, &needed));
    // The refused calls left the handles as they were.
    EXPECT_EQ(nullptr, volume);
    EXPECT_EQ(nullptr, logger);

    std::uint32_t count = 0;
    // One minute at 30 is 1800 frames; the label ;02 adds two and drop frame takes two off, so the
    // count is 1800 again. The next call goes the same way back.
    EXPECT_CODE(ZAV_RESULT_OK, zav_timecode_to_frames(0, 1, 0, 2, 30, 1, &count));
    EXPECT_EQ(1800u, count);
    EXPECT_CODE(ZAV_RESULT_OK, zav_frames_to_timecode(1800, 30, 1, buffer, sizeof buffer));
    EXPECT_STREQ("00:01:00;02", buffer);
    // One day of seconds after the start of 1970.
    EXPECT_CODE(ZAV_RESULT_OK, zav_timestamp_from_seconds(86400, &stamp));
    EXPECT_CODE(ZAV_RESULT_OK, zav_timestamp_to_text(&stamp, buffer, sizeof buffer));
    EXPECT_STREQ("1970-01-02 00:00:00", buffer);
    zav_mobid mobid = sized<zav_mobid>();
    // The digits are read in lower case and written in upper case.
    EXPECT_CODE(ZAV_RESULT_OK, zav_mobid_from_text(std::string(64, 'a').c_str(), &mobid));
    EXPECT_CODE(ZAV_RESULT_OK, zav_mobid_to_text(&mobid, buffer, sizeof buffer));
    EXPECT_EQ(std::string(64, 'A'), buffer);
}

TEST(CInterfaceNamesTest, ResultCodesHaveTheLibrarysValuesAndNames) {
    const struct {
        std::int32_t c;
        std::int32_t cpp;
        const char* name;
    } cases[] = {
        {ZAV_RESULT_OK, ZAV_S_OK, "S_OK"},
        {ZAV_RESULT_OUTOFMEMORY, ZAV_E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {ZAV_RESULT_INVALIDARG, ZAV_E_INVALIDARG, "E_INVALIDARG"},
        {ZAV_RESULT_POINTER, ZAV_E_POINTER, "E_POINTER"},
        {ZAV_RESULT_UNEXPECTED, ZAV_E_UNEXPECTED, "E_UNEXPECTED"},
        {ZAV_RESULT_NOSTRING, ZAV_E_NOSTRING, "ZAV_E_NOSTRING"},
        {ZAV_RESULT_INVALIDPATH, ZAV_E_INVALIDPATH, "ZAV_E_INVALIDPATH"},
        {ZAV_RESULT_DIRNOTFOUND, ZAV_E_DIRNOTFOUND, "ZAV_E_DIRNOTFOUND"},
        {ZAV_RESULT_BUFFERTOOSMALL, ZAV_E_BUFFERTOOSMALL, "ZAV_E_BUFFERTOOSMALL"},
    };
    // Each row ties three things together: the C constant, the C++ constant of the same meaning
    // and the name. Both headers define the values on their own, so a change to only one of them
    // fails here.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.cpp, row.c);
        ASSERT_NE(nullptr, zav_result_name(row.c));
        EXPECT_STREQ(row.name, zav_result_name(row.c));
    }
    // The cast gives the negative 32-bit value with the same bits. A code outside the library's
    // own set has no name, which is the case codeName handles.
    EXPECT_EQ(nullptr, zav_result_name(static_cast<std::int32_t>(0x80004005u))); // a host's own failure
    EXPECT_STREQ(ZAVUTILLIB_VERSION, zav_version());
}

TEST(CInterfaceTimecodeTest, CountsAndLabelsAreTheCppOnes) {
    // The rows sit on the edges of drop frame. Ten minutes at 30 are 18000 frames less two for
    // each of nine minutes, 17982, because each tenth minute drops none; the row before it is the
    // frame just ahead. At 60 a minute drops four labels, so 00:01:00;04 is frame 3600. The row at
    // 120 has three digits in both its hours and its frames.
    const struct {
        std::uint32_t h, m, s, f, rate;
        int drop;
    } cases[] = {
        {0, 0, 0, 0, 25, 0},   {0, 0, 59, 24, 25, 0}, {0, 1, 0, 2, 30, 1},  {0, 9, 59, 29, 30, 1},
        {0, 10, 0, 0, 30, 1},  {1, 0, 0, 0, 60, 1},   {23, 59, 59, 29, 30, 0}, {119, 59, 59, 119, 120, 0},
        {10, 0, 0, 0, 24, 1},  {0, 1, 0, 4, 60, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.h) + ":" + std::to_string(row.m) + ":" + std::to_string(row.s) + ":" +
                     std::to_string(row.f) + " @" + std::to_string(row.rate) + (row.drop ? " drop" : ""));
        std::uint32_t cpp = 0;
        std::uint32_t c = 0;
        // The C++ interface gives the expected count, so this test checks agreement between the
        // two rather than fixed numbers.
        ASSERT_EQ(0, UTIL::ConvertTCToFrames(row.h, row.m, row.s, row.f, row.rate, row.drop != 0, &cpp));
        ASSERT_CODE(ZAV_RESULT_OK, zav_timecode_to_frames(row.h, row.m, row.s, row.f, row.rate, row.drop, &c));
        EXPECT_EQ(cpp, c);

        char cppLabel[UTIL::kTCStringSize];
        char label[ZAV_TIMECODE_SIZE];
        ASSERT_EQ(0, UTIL::ConvertFramesToTCString(c, row.rate, row.drop != 0, cppLabel, sizeof cppLabel));
        ASSERT_CODE(ZAV_RESULT_OK, zav_frames_to_timecode(c, row.rate, row.drop, label, sizeof label));
        EXPECT_STREQ(cppLabel, label);

        // The count is split into fields once more without text; hours and frames must be those
        // the row started from.
        std::uint32_t fields[4] = {};
        ASSERT_CODE(ZAV_RESULT_OK, zav_frames_to_timecode_fields(c, row.rate, row.drop, &fields[0], &fields[1],
                                                                 &fields[2], &fields[3]));
        EXPECT_EQ(row.h, fields[0]);
        EXPECT_EQ(row.f, fields[3]);

        // The label read back, its separator deciding drop frame.
        std::uint32_t back = 0;
        // With -1 the label itself decides: a semicolon before the frames means drop frame and a
        // colon means none. The row's own flag is not passed, so the separator must have been
        // written correctly.
        ASSERT_CODE(ZAV_RESULT_OK, zav_frames_from_label(label, row.rate, -1, &back));
        EXPECT_EQ(c, back);
    }
}

TEST(CInterfaceTimecodeTest, LabelsThatNoCountGivesAreRefused) {
    // Each row breaks one rule. Minutes and seconds stop below 60, frames below the rate and hours
    // below 120. Text may not end early or go on after the frames, and the fields after the hours
    // need two digits. A rate of zero is refused, as is 9943, at which 120 hours pass 2^32 frames.
    // The drop flag is -1, 0 or 1, so 2 is refused.
    const struct {
        const char* label;
        std::uint32_t rate;
        int drop;
    } refused[] = {
        {"00:01:00;00", 30, -1}, // a frame number that drop frame leaves out
        {"00:01:00:01", 30, 1},  // the same, drop frame asked for
        {"00:00:60:00", 25, 0},  {"00:60:00:00", 25, 0}, {"00:00:00:25", 25, 0}, {"120:00:00:00", 25, 0},
        {"00:00:00", 25, 0},     {"00:00:00:00x", 25, 0}, {"0:0:0:0", 25, 0},    {"00-00-00-00", 25, 0},
        {"", 25, 0},             {"00:00:00:00", 0, 0},   {"00:00:00:00", 9943, 0}, {"00:00:00:00", 25, 2},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(std::string(row.label) + " @" + std::to_string(row.rate));
        // A value that no row would give, to show that a refusal leaves the output alone.
        std::uint32_t count = 77;
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_frames_from_label(row.label, row.rate, row.drop, &count));
        EXPECT_EQ(77u, count);
    }
    std::uint32_t count = 0;
    // The same label was refused above with -1. An explicit 0 outranks the semicolon, so the label
    // counts as plain 30: 60 * 30 = 1800.
    EXPECT_CODE(ZAV_RESULT_OK, zav_frames_from_label("00:01:00;00", 30, 0, &count)); // drop frame refused by the caller
    EXPECT_EQ(1800u, count);
    // Hours may have a single digit, unlike the other fields.
    EXPECT_CODE(ZAV_RESULT_OK, zav_frames_from_label("0:00:01:00", 25, -1, &count));
    EXPECT_EQ(25u, count);
}

TEST(CInterfaceTimecodeTest, MaximumDurationCountsDropFrameOnlyWhereAsked) {
    std::uint32_t count = 0;
    ASSERT_CODE(ZAV_RESULT_OK, zav_max_duration(30, 1, &count));
    // 120 hours are 7200 minutes, of which 6480 drop two labels at 30: 12960000 - 12960 = 12947040
    // frames.
    EXPECT_EQ(UTIL::GetMaxDuration(30), count);
    ASSERT_CODE(ZAV_RESULT_OK, zav_max_duration(30, 0, &count));
    // 432000 is the number of seconds in 120 hours, so without drop frame the limit is that times
    // the rate.
    EXPECT_EQ(432000u * 30, count);
    ASSERT_CODE(ZAV_RESULT_OK, zav_max_duration(25, 1, &count));
    EXPECT_EQ(UTIL::GetMaxDuration(25), count);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_max_duration(0, 0, &count));
    // 432000 * 9943 is 4295376000, more than 32 bits hold; it is refused instead of returned
    // wrapped.
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_max_duration(9943, 0, &count)); // 120 hours past 2^32
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_max_duration(25, 0, nullptr));
    // The last frame of 120 hours has a label; the count of 120 hours has none.
    char label[ZAV_TIMECODE_SIZE];
    ASSERT_CODE(ZAV_RESULT_OK, zav_max_duration(30, 1, &count));
    // The maximum is a count, not a frame number: the last frame with a label is one less, since
    // counting starts at zero.
    EXPECT_CODE(ZAV_RESULT_OK, zav_frames_to_timecode(count - 1, 30, 1, label, sizeof label));
    EXPECT_STREQ("119:59:59;29", label);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_frames_to_timecode(count, 30, 1, label, sizeof label));
}

TEST(CInterfaceBufferTest, ATooSmallBufferIsRefusedUntouchedWithTheSizeNeeded) {
    // A non-drop label into a buffer of exactly its length and NUL, then one byte less.
    char label[12];
    // The marks show whether a refused call wrote even a first character.
    std::memset(label, '#', sizeof label);
    // "00:00:01:00" has 11 characters and needs a twelfth byte for the NUL, so a size of 11 is
    // exactly one too small. Nothing is cut to fit.
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_frames_to_timecode(25, 25, 0, label, 11));
    EXPECT_EQ('#', label[0]);
    ASSERT_CODE(ZAV_RESULT_OK, zav_frames_to_timecode(25, 25, 0, label, 12));
    EXPECT_STREQ("00:00:01:00", label);
    // Null with a size above zero is a wrong argument, not a small buffer.
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_frames_to_timecode(25, 25, 0, nullptr, 12));

    char text[ZAV_TIMESTAMP_SIZE];
    // The struct's size comes first, then year to second, then the fraction left at zero.
    zav_timestamp stamp{sizeof(zav_timestamp), 2004, 5, 6, 7, 8, 9, 0};
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_timestamp_to_text(&stamp, text, ZAV_TIMESTAMP_SIZE - 1));
    char mobidText[ZAV_MOBID_SIZE];
    zav_mobid mobid = sized<zav_mobid>();
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_mobid_to_text(&mobid, mobidText, ZAV_MOBID_SIZE - 1));
}

TEST_F(CInterfaceTest, TextResultsTellTheSizeTheyNeed) {
    const std::string url = "file:///C%3A/media/a%20b.mxf";
    std::size_t needed = 0;
    // Null together with size zero is the way to ask for the size. The backslashes become slashes,
    // while the colon and the space are escaped, so the URL is longer than the path.
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_url_from_path("C:\\media\\a b.mxf", nullptr, 0, &needed));
    EXPECT_EQ(url.size() + 1, needed);
    std::vector<char> buffer(needed, '#');
    // One byte short is refused without writing, and the caller may leave out the pointer for the
    // size.
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_url_from_path("C:\\media\\a b.mxf", buffer.data(), needed - 1, nullptr));
    EXPECT_EQ('#', buffer[0]);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_url_from_path("C:\\media\\a b.mxf", nullptr, 4, &needed));
    // Cleared so that the check below proves that a successful call reports the size too, again
    // with the NUL.
    needed = 0;
    ASSERT_CODE(ZAV_RESULT_OK, zav_url_from_path("C:\\media\\a b.mxf", buffer.data(), buffer.size(), &needed));
    EXPECT_EQ(url, buffer.data());
    EXPECT_EQ(url.size() + 1, needed);
}

TEST(CInterfaceStampTest, StampsAndMobIDsAreTheCppOnesBothWays) {
    // The values cover both ends of the 32-bit range, the second before 1970 and the last second
    // of its first day.
    const std::int64_t seconds[] = {0, -1, 86399, 1086505689, INT32_MIN, INT32_MAX};
    for (const std::int64_t second : seconds) {
        SCOPED_TRACE(second);
        UTIL::aafTimeStamp_t cpp{};
        // Narrowing loses nothing, because each value in the list fits 32 bits.
        ASSERT_EQ(0, UTIL::ConvertTime(static_cast<std::int32_t>(second), &cpp));
        zav_timestamp stamp = sized<zav_timestamp>();
        ASSERT_CODE(ZAV_RESULT_OK, zav_timestamp_from_seconds(second, &stamp));
        EXPECT_EQ(cpp.date.year, stamp.year);
        EXPECT_EQ(cpp.date.month, stamp.month);
        EXPECT_EQ(cpp.date.day, stamp.day);
        char cppText[UTIL::kTimeStampStringSize];
        char text[ZAV_TIMESTAMP_SIZE];
        ASSERT_EQ(0, UTIL::ConvertTimeStampToString(&cpp, cppText, sizeof cppText));
        ASSERT_CODE(ZAV_RESULT_OK, zav_timestamp_to_text(&stamp, text, sizeof text));
        EXPECT_STREQ(cppText, text);
        std::int32_t cppBack = 0;
        std::int64_t back = 0;
        // The way back need not succeed for each stamp. The C function must then give the code of
        // the C++ one, and the seconds are compared only after a success.
        const std::int32_t cppCode = UTIL::ConvertTimeStampToTime(&cpp, &cppBack);
        EXPECT_CODE(cppCode, zav_timestamp_to_seconds(&stamp, &back));
        if (cppCode == 0) {
            EXPECT_EQ(cppBack, back);
        }
    }
    zav_timestamp stamp = sized<zav_timestamp>();
    // The C function takes 64-bit seconds. Cut to 32 bits, one past the maximum would turn into
    // the minimum and give a stamp of long ago, so both neighbours of the range must be refused.
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_timestamp_from_seconds(std::int64_t{INT32_MAX} + 1, &stamp));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_timestamp_from_seconds(std::int64_t{INT32_MIN} - 1, &stamp));
    // Its struct_size is zero, which alone makes the call fail.
    zav_timestamp unsized{};
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_timestamp_from_seconds(0, &unsized));
    // A field past its byte is refused, not wrapped into a valid one (month 257 would be January).
    char text[ZAV_TIMESTAMP_SIZE];
    zav_timestamp wrapping{sizeof(zav_timestamp), 2004, 257, 6, 7, 8, 9, 0};
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_timestamp_to_text(&wrapping, text, sizeof text));
    // The year has 16 bits in the C++ stamp: 2004 + 65536 would wrap to 2004 and look valid.
    wrapping = zav_timestamp{sizeof(zav_timestamp), 2004 + 65536, 5, 6, 7, 8, 9, 0};
    std::int64_t back = 0;
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_timestamp_to_seconds(&wrapping, &back));

    // One text in upper case with varied digits, where bytes in a wrong order would show, and one
    // in lower case with all bits set.
    const char* mobids[] = {"060A2B340101010101010F00130000000123456789ABCDEF0123456789ABCDEF",
                            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"};
    for (const char* mobidText : mobids) {
        SCOPED_TRACE(mobidText);
        UTIL::aafMobID_t cpp{};
        ASSERT_EQ(0, UTIL::GetMobIDFromString(mobidText, &cpp));
        zav_mobid mobid = sized<zav_mobid>();
        ASSERT_CODE(ZAV_RESULT_OK, zav_mobid_from_text(mobidText, &mobid));
        // Fields are compared as well as text, because two errors that cancel out, one in reading
        // and one in writing, would still give the right text.
        EXPECT_EQ(cpp.material.Data1, mobid.data1);
        EXPECT_EQ(cpp.material.Data3, mobid.data3);
        EXPECT_EQ(0, std::memcmp(cpp.SMPTELabel, mobid.smpte_label, 12));
        char cppText[UTIL::kMobIDStringSize];
        char cText[ZAV_MOBID_SIZE];
        ASSERT_EQ(0, UTIL::GetStringFromMobID(&cpp, cppText, sizeof cppText));
        ASSERT_CODE(ZAV_RESULT_OK, zav_mobid_to_text(&mobid, cText, sizeof cText));
        EXPECT_STREQ(cppText, cText);
    }
    zav_mobid mobid = sized<zav_mobid>();
    // Text that is too short is refused, as is none at all.
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_mobid_from_text("0123", &mobid));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_mobid_from_text(nullptr, &mobid));
}

TEST_F(CInterfaceTest, TimeStampTextIsReadAsTheCppReadsIt) {
    // A complete text, one with more after the seconds and one that ends after the month. The test
    // fixes no outcome for them: whatever code the C++ function gives, the C function must give
    // too.
    const char* texts[] = {"2004-05-06 07:08:09", "1999-12-31 23:59:59 and more", "2004-05"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        UTIL::aafTimeStamp_t cpp{};
        const UTIL::ZAVString string(reinterpret_cast<const unsigned char*>(text));
        const std::int32_t cppCode = UTIL::ConvertTimeString(string.InArg(), &cpp);
        zav_timestamp stamp = sized<zav_timestamp>();
        EXPECT_CODE(cppCode, zav_timestamp_from_text(text, &stamp));
        // After a failure there is no stamp to compare.
        if (cppCode == 0) {
            EXPECT_EQ(cpp.date.year, stamp.year);
            EXPECT_EQ(cpp.time.second, stamp.second);
        }
    }
}

TEST_F(CInterfaceTest, PathsUrlsAndNamesAreTheCppOnes) {
    // A drive path with a space, a server share with "#", letters outside ASCII, a name without an
    // extension, a relative path with several dots, and characters that have a meaning of their
    // own in URLs.
    const char* paths[] = {"C:\\media\\a b.mxf", "\\\\server\\share\\clip#1.wav", "C:\\Grüße\\データ.mov",
                           "C:\\media\\noext", "relative\\dir\\x.y.z", "C:\\a;b=c&d@e.txt"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const UTIL::ZAVString string(reinterpret_cast<const unsigned char*>(path));
        IQRXString* made = nullptr;
        // The string made here belongs to the test, and take releases it. The pointer is cleared
        // before the next call so that a released object is not held on to.
        ASSERT_EQ(0, UTIL::MakeURLPathFromFilePath(string.InArg(), &made));
        const std::string cppUrl = take(made);
        const std::string url = textFrom([&](char* out, std::size_t size, std::size_t* needed) {
            return zav_url_from_path(path, out, size, needed);
        });
        EXPECT_EQ(cppUrl, url);
        made = nullptr;
        ASSERT_EQ(0, UTIL::ZAVSplitPath(string.InArg(), &made));
        EXPECT_EQ(take(made), textFrom([&](char* out, std::size_t size, std::size_t* needed) {
                      return zav_file_name_from_path(path, out, size, needed);
                  }));
        // The way back gives the path exactly.
        EXPECT_EQ(path, textFrom([&](char* out, std::size_t size, std::size_t* needed) {
                      // The input is the URL from the C interface, so the two conversions are
                      // checked against the original path and not only against each other.
                      return zav_path_from_url(url.c_str(), out, size, needed);
                  }));
    }
    // In order: another scheme, an escape with a digit that is not hexadecimal, an escaped NUL,
    // which would end the C string early, and a URL without any path.
    const char* refused[] = {"http://x/y", "file:///C%3A/a%G0", "file:///C%3A/a%00", "file:///"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        char out[64];
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_path_from_url(url, out, sizeof out, nullptr));
    }
    char out[64];
    // An empty path is refused like a null one; it does not give an empty URL.
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_url_from_path("", out, sizeof out, nullptr));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_url_from_path(nullptr, out, sizeof out, nullptr));
}

TEST_F(CInterfaceTest, BytesThatAreNotUtf8GoThroughUrlsAndNamesUnchanged) {
    const std::string path = "C:\\media\\caf\xE9\xFF.wav"; // Latin-1 bytes, as a native name may hold them
    const std::string url = textFrom([&](char* out, std::size_t size, std::size_t* needed) {
        return zav_url_from_path(path.c_str(), out, size, needed);
    });
    // Each byte becomes one escape of its own, E9 giving %E9. Had the path been converted to UTF-8
    // first, that byte would have become two, and the way back would name another file.
    EXPECT_EQ("file:///C%3A/media/caf%E9%FF.wav", url);
    EXPECT_EQ(path, textFrom([&](char* out, std::size_t size, std::size_t* needed) {
                  return zav_path_from_url(url.c_str(), out, size, needed);
              }));
    // The name comes without its extension, its two odd bytes still in place.
    EXPECT_EQ("caf\xE9\xFF", textFrom([&](char* out, std::size_t size, std::size_t* needed) {
                  return zav_file_name_from_path(path.c_str(), out, size, needed);
              }));
}

TEST_F(CInterfaceTest, Utf16FormsGiveTheUtf8FormsResults) {
    const std::u16string path = u"C:\\m\u00E9dia\\clip 1.mxf";
    // The units are copied into the 16-bit integer type the C interface takes, and the NUL that
    // ends the text is added by hand because the range copied does not include it.
    std::vector<std::uint16_t> in(path.begin(), path.end());
    in.push_back(0);
    std::uint16_t url[64];
    std::size_t needed = 0;
    ASSERT_CODE(ZAV_RESULT_OK, zav_url_from_path_utf16(in.data(), url, 64, &needed));
    // Only the colon and the space are escaped; the accented letter stays as one unit.
    const std::u16string expected = u"file:///C%3A/m\u00E9dia/clip%201.mxf";
    // Sizes of the UTF-16 forms count units, not bytes, and include the NUL, so the text ends one
    // before it.
    EXPECT_EQ(expected, std::u16string(url, url + needed - 1));
    // The refused call must leave the buffer as it was, since the next conversion reads the URL
    // from it.
    EXPECT_CODE(ZAV_RESULT_BUFFERTOOSMALL, zav_url_from_path_utf16(in.data(), url, needed - 1, &needed));
    std::uint16_t back[64];
    ASSERT_CODE(ZAV_RESULT_OK, zav_path_from_url_utf16(url, back, 64, &needed));
    EXPECT_EQ(path, std::u16string(back, back + needed - 1));
    std::uint16_t name[64];
    ASSERT_CODE(ZAV_RESULT_OK, zav_file_name_from_path_utf16(in.data(), name, 64, &needed));
    EXPECT_EQ(u"clip 1", std::u16string(name, name + needed - 1));
}

TEST_F(CInterfaceTest, Utf16PathFormsReadPathsAsTheUtf8FormsDo) {
    // Slashes (which Windows takes as backslashes) and, natively, a path that starts with "/" (a native
    // path in the drive mapping's Windows form, its ".." resolved): ASCII, so that each unit is its byte.
    const char* paths[] = {"C:/media/clip 1.mxf", "/srv/media/clip 2.mxf", "relative/dir\\x.y", "/srv/x/.."};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The length plus one takes the NUL along. Widening a char this way is right only for
        // ASCII.
        std::vector<std::uint16_t> in(path, path + std::strlen(path) + 1);
        // Turns the result back to bytes, one for each unit, up to the NUL. It would lose data for
        // other text, which the ASCII paths rule out.
        const auto narrow = [](const std::uint16_t* units) {
            std::string text;
            for (const std::uint16_t* unit = units; *unit != 0; ++unit) {
                text += static_cast<char>(*unit);
            }
            return text;
        };
        std::uint16_t out[128];
        // The UTF-8 form gives the expected value, so the test holds on each platform whichever
        // way it reads a path that starts with a slash.
        ASSERT_CODE(ZAV_RESULT_OK, zav_url_from_path_utf16(in.data(), out, 128, nullptr));
        EXPECT_EQ(textFrom([&](char* text, std::size_t size, std::size_t* needed) {
                      return zav_url_from_path(path, text, size, needed);
                  }),
                  narrow(out));
        ASSERT_CODE(ZAV_RESULT_OK, zav_file_name_from_path_utf16(in.data(), out, 128, nullptr));
        EXPECT_EQ(textFrom([&](char* text, std::size_t size, std::size_t* needed) {
                      return zav_file_name_from_path(path, text, size, needed);
                  }),
                  narrow(out));
    }
}

/// A volume test: a tree of media files, the library started, and a volume opened on the tree in C and C++.
class CInterfaceVolumeTest : public CInterfaceTest {
protected:
    void SetUp() override {
        // The library has to run before a volume can be opened, so the base class comes first.
        CInterfaceTest::SetUp();
        _tree.makeDirectory("clips/reel1");
        _tree.makeDirectory("Audio");
        _tree.makeFile("b.mxf", "12345");
        _tree.makeFile("A.mxf", "1");
        _tree.makeFile("notes.txt", "note");
        _tree.makeFile("clips/reel1/take.1.wav", "wave");
        // A fixed time for one file, which the test of sizes and times compares exactly.
        TempTree::setLastWriteTime(_tree.path("b.mxf"), 1086505689);
        // The root has no backslash at its end; the tests add one where they expect it.
        _root = zavtest::utf8(_tree.windowsPath());
        ASSERT_CODE(ZAV_RESULT_OK, zav_volume_open(_root.c_str(), &_volume));
    }
    void TearDown() override {
        // The volume is closed before the library stops. A test that closes it itself sets the
        // member to null, which makes this call do nothing.
        zav_volume_close(_volume);
        CInterfaceTest::TearDown();
    }

    /// The C++ volume on the same root.
    std::unique_ptr<UTIL::ZAVVolume> cppVolume() {
        // A second, independent volume: it has its own current directory, so a test must move both
        // to compare them.
        const UTIL::ZAVString root(reinterpret_cast<const unsigned char*>(_root.c_str()));
        return std::make_unique<UTIL::ZAVVolume>(root.InArg());
    }

    /// The names of a C++ enumeration of `pattern`, without "." and "..", in the order given.
    static std::vector<std::string> cppNames(UTIL::ZAVVolume& volume, const char* pattern) {
        const UTIL::ZAVString string(reinterpret_cast<const unsigned char*>(pattern));
        std::vector<std::string> names;
        // The cookie carries the position from one call to the next and must be handed on
        // unchanged. Null marks the end.
        std::uint32_t cookie = 0;
        for (IQRXString* next = volume.GetFirstFile(string.InArg(), cookie); next != nullptr;
             next = volume.GetNextFile(cookie)) {
            const std::string name = take(next);
            // A C listing leaves out the two dot entries unless it is asked for them, so they are
            // removed here for the comparison.
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        return names;
    }

    /// Every entry of a listing, taken in batches of `batch`.
    static std::vector<zav_entry> entriesOf(zav_listing* listing, std::size_t batch) {
        std::size_t count = 0;
        EXPECT_CODE(ZAV_RESULT_OK, zav_listing_count(listing, &count));
        // The vector has exactly one element for each entry. An empty listing skips the loop, so
        // no element of an empty vector is touched.
        std::vector<zav_entry> entries(count);
        for (std::size_t first = 0; first < count;) {
            // Each batch is an array of its own for the library, so the size is set again in the
            // element where it begins.
            entries[first].struct_size = sizeof(zav_entry);
            std::size_t written = 0;
            // The batch may be larger than the room left, as when 100 is asked for five entries.
            // This fits only because the library writes no more than the listing still holds.
            EXPECT_CODE(ZAV_RESULT_OK, zav_listing_entries(listing, first, &entries[first], batch, &written));
            // Ends the loop when a call fails or gives nothing; without it the start would not
            // advance and the loop would run forever.
            if (written == 0) {
                break;
            }
            first += written;
        }
        return entries;
    }

    static std::vector<std::string> namesOf(const std::vector<zav_entry>& entries) {
        std::vector<std::string> names;
        for (const zav_entry& entry : entries) {
            // The stored length leaves out the NUL, unlike the sizes the text functions report.
            EXPECT_EQ(std::strlen(entry.name), entry.name_size);
            names.emplace_back(entry.name);
        }
        return names;
    }

    TempTree _tree;
    std::string _root;
    // Owned by the fixture; null once a test has closed it.
    zav_volume* _volume = nullptr;
};

TEST_F(CInterfaceVolumeTest, VolumeInformationIsTheCppVolumes) {
    const auto cpp = cppVolume();
    EXPECT_EQ(take(cpp->GetRoot()), textFrom([&](char* out, std::size_t size, std::size_t* needed) {
                  return zav_volume_root(_volume, out, size, needed);
              }));
    // A volume without a label is a null string in C++ but an empty text and a success in C.
    IQRXString* label = cpp->GetVolumeLabel();
    EXPECT_EQ(label != nullptr ? take(label) : std::string(), textFrom([&](char* out, std::size_t size, std::size_t* needed) {
                  return zav_volume_label(_volume, out, size, needed);
              }));
    std::uint32_t serial = 0;
    // A start value that lets a kind left unset show up.
    std::int32_t kind = 99;
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_serial(_volume, &serial));
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_kind(_volume, &kind));
    EXPECT_EQ(cpp->GetVolumeSerialNumber(), serial);
    EXPECT_EQ(static_cast<std::int32_t>(cpp->GetVolumeType()), kind);
}

TEST_F(CInterfaceVolumeTest, TheDirectoryStackMovesAsTheCppOne) {
    const auto cpp = cppVolume();
    auto fullPath = [&] {
        return textFrom([&](char* out, std::size_t size, std::size_t* needed) {
            return zav_volume_full_path(_volume, out, size, needed);
        });
    };
    EXPECT_EQ(take(cpp->GetFullPath()), fullPath());
    int exists = -1;
    // The directory was made as "clips"; names are matched without regard to case.
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_dir_exists(_volume, "CLIPS", &exists));
    EXPECT_EQ(1, exists);
    // A file of that name does not count as a directory, and that answer is a success with 0, not
    // an error.
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_dir_exists(_volume, "notes.txt", &exists));
    EXPECT_EQ(0, exists);
    // An empty name stands for the current directory.
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_dir_exists(_volume, "", &exists));
    EXPECT_EQ(1, exists);

    // One call goes down two levels, yet the pop below goes up only one, to "clips": the stack
    // holds each directory and not each call.
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_change_dir(_volume, "clips\\reel1"));
    const UTIL::ZAVString down(reinterpret_cast<const unsigned char*>("clips\\reel1"));
    ASSERT_EQ(0, cpp->ChangeDir(down.InArg()));
    EXPECT_EQ(take(cpp->GetFullPath()), fullPath());

    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_pop_dir(_volume));
    EXPECT_EQ(_root + "\\clips\\", fullPath());
    // A failed change leaves the current directory where it was.
    EXPECT_CODE(ZAV_RESULT_DIRNOTFOUND, zav_volume_change_dir(_volume, "missing"));
    EXPECT_EQ(_root + "\\clips\\", fullPath());
    // Null leads back to the root from any depth.
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_change_dir(_volume, nullptr));
    EXPECT_EQ(_root + "\\", fullPath());
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_pop_dir(_volume)); // the root stays the root
    EXPECT_EQ(_root + "\\", fullPath());
}

TEST_F(CInterfaceVolumeTest, AListingHasTheCppEnumerationsNamesInItsOrder) {
    const auto cpp = cppVolume();
    const char* patterns[] = {"*", "*.mxf", "a*", "nothing*"};
    // The patterns match everything, an extension, names in either case ("a*" finds A.mxf and
    // Audio) and nothing, which is an empty listing and not an error.
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        zav_listing* listing = nullptr;
        ASSERT_CODE(ZAV_RESULT_OK, zav_volume_list(_volume, pattern, 0, &listing));
        EXPECT_EQ(cppNames(*cpp, pattern), namesOf(entriesOf(listing, 100)));
        zav_listing_free(listing);
    }
    zav_listing* listing = nullptr;
    // A null pattern lists everything, like "*".
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_list(_volume, nullptr, ZAV_LIST_DOTS, &listing));
    const std::vector<std::string> names = namesOf(entriesOf(listing, 2)); // in batches of two
    zav_listing_free(listing);
    // The order ignores case: Audio comes before b.mxf, and b.mxf before clips. Seven entries in
    // batches of two leave a last batch of one.
    const std::vector<std::string> expected = {".", "..", "A.mxf", "Audio", "b.mxf", "clips", "notes.txt"};
    EXPECT_EQ(expected, names);
}

TEST_F(CInterfaceVolumeTest, EntriesCarryKindSizeAndTimes) {
    zav_listing* listing = nullptr;
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_list(_volume, "*", ZAV_LIST_DETAILS, &listing));
    const std::vector<zav_entry> entries = entriesOf(listing, 3);
    // Three files and two directories of the tree's top level; what lies inside clips is not
    // listed.
    ASSERT_EQ(5u, entries.size());
    const auto cpp = cppVolume();
    for (const zav_entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        const bool directory = std::string(entry.name) == "Audio" || std::string(entry.name) == "clips";
        EXPECT_EQ(directory ? ZAV_ENTRY_DIRECTORY : ZAV_ENTRY_FILE, static_cast<int>(entry.kind));
        // Bit 0x10 marks a directory, as in Windows file attributes, and has to agree with the
        // kind.
        EXPECT_EQ(directory, (entry.attributes & 0x10) != 0);
        // The last-write time is the C++ modification date, at full precision.
        const UTIL::ZAVString name(reinterpret_cast<const unsigned char*>(entry.name));
        // Entry times count steps of 100 nanoseconds from the start of 1601. Dividing by ten
        // million gives seconds, and 11644473600 of them lie between 1601 and 1970.
        const std::int64_t seconds = entry.modified / 10000000 - 11644473600LL;
        EXPECT_EQ(cpp->GetModificationDate(name.InArg()), static_cast<std::uint32_t>(seconds));
        EXPECT_NE(0, entry.created);
        EXPECT_NE(0, entry.accessed);
    }
    // Third after A.mxf and Audio. The file holds "12345", so its size is 5, and its time is the
    // one set in SetUp, checked to the last step.
    EXPECT_STREQ("b.mxf", entries[2].name);
    EXPECT_EQ(5u, entries[2].size);
    EXPECT_EQ((1086505689LL + 11644473600LL) * 10000000, entries[2].modified);
    zav_listing_free(listing);
}

TEST_F(CInterfaceVolumeTest, ALargerEntryOfANewerHeaderIsFilledAndItsRestZeroed) {
    struct NewerEntry {
        zav_entry entry;
        std::uint64_t added;
    };
    zav_listing* listing = nullptr;
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_list(_volume, "*.mxf", ZAV_LIST_DETAILS, &listing));
    NewerEntry entries[3];
    // The pattern makes it visible which bytes the call writes, which it clears and which it
    // leaves.
    std::memset(entries, 0xAB, sizeof entries);
    // The library must use this size as the distance between elements. With the size it knows
    // itself, the second entry would land inside the first element.
    entries[0].entry.struct_size = sizeof(NewerEntry);
    std::size_t written = 0;
    ASSERT_CODE(ZAV_RESULT_OK, zav_listing_entries(listing, 0, &entries[0].entry, 3, &written));
    ASSERT_EQ(2u, written);
    EXPECT_STREQ("A.mxf", entries[0].entry.name);
    EXPECT_STREQ("b.mxf", entries[1].entry.name);
    EXPECT_EQ(0u, entries[1].added);
    EXPECT_EQ(0xABABABABABABABABu, entries[2].added); // past what was written: untouched
    // A start at the end of the listing is a success with nothing written; a start past it, below,
    // is an error.
    EXPECT_CODE(ZAV_RESULT_OK, zav_listing_entries(listing, 2, &entries[0].entry, 3, &written));
    EXPECT_EQ(0u, written);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_listing_entries(listing, 3, &entries[0].entry, 3, &written));
    // A zero size would give no distance between the elements, so it is refused.
    entries[0].entry.struct_size = 0;
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_listing_entries(listing, 0, &entries[0].entry, 3, &written));
    zav_listing_free(listing);
}

TEST_F(CInterfaceVolumeTest, NullClosedAndForeignHandlesAreRefused) {
    zav_logger* logger = nullptr;
    ASSERT_CODE(ZAV_RESULT_OK, zav_logger_open("Module", &logger));
    zav_listing* listing = nullptr;
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_list(_volume, "*", 0, &listing));
    zav_volume* closed = nullptr;
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_open(_root.c_str(), &closed));
    // The variable keeps its old value, and the tests below pass it on as a closed handle.
    zav_volume_close(closed);
    zav_volume_close(closed); // a second close does nothing

    char out[256];
    std::uint32_t serial = 0;
    std::int32_t kind = 0;
    int exists = 0;
    std::size_t count = 0;
    zav_listing* made = nullptr;
    zav_entry entry = sized<zav_entry>();
    // The casts change only the type, so a real listing is passed as a volume. The library has to
    // tell the kinds apart by itself.
    auto* asVolume = reinterpret_cast<zav_volume*>(listing);
    auto* asListing = reinterpret_cast<zav_listing*>(_volume);
    // Each function that takes a volume has to refuse all four: null, closed, a listing and a
    // logger. Every other argument is valid, so the handle is the only cause.
    for (zav_volume* volume : {static_cast<zav_volume*>(nullptr), closed, asVolume,
                               reinterpret_cast<zav_volume*>(logger)}) {
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_root(volume, out, sizeof out, nullptr));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_label(volume, out, sizeof out, nullptr));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_serial(volume, &serial));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_kind(volume, &kind));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_change_dir(volume, "clips"));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_pop_dir(volume));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_full_path(volume, out, sizeof out, nullptr));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_dir_exists(volume, "clips", &exists));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_list(volume, "*", 0, &made));
    }
    for (zav_listing* other : {static_cast<zav_listing*>(nullptr), asListing}) {
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_listing_count(other, &count));
        EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_listing_entries(other, 0, &entry, 1, &count));
        zav_listing_free(other); // refused quietly: the volume stays open
    }
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_logger_write(reinterpret_cast<zav_logger*>(_volume), 16, "x"));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_logger_write(nullptr, 16, "x"));
    zav_logger_close(reinterpret_cast<zav_logger*>(_volume)); // refused quietly too
    // None of the refused calls made a listing.
    EXPECT_EQ(nullptr, made);
    // Shows that the calls which were handed the volume as a listing or a logger did not close it.
    EXPECT_CODE(ZAV_RESULT_OK, zav_volume_serial(_volume, &serial));
    // A listing outlives the volume it came from.
    zav_volume_close(_volume);
    _volume = nullptr;
    // The listing holds its entries itself, so it can be read after its volume is closed.
    EXPECT_CODE(ZAV_RESULT_OK, zav_listing_count(listing, &count));
    EXPECT_EQ(5u, count);
    zav_listing_free(listing);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_listing_count(listing, &count));
    zav_logger_close(logger);
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_logger_write(logger, 16, "x"));
}

TEST_F(CInterfaceVolumeTest, RootsThatCannotBeOpenedAreRefused) {
    zav_volume* volume = nullptr;
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_open("", &volume));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_open(nullptr, &volume));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_volume_open(_root.c_str(), nullptr));
    // A null or empty root is a wrong argument, while a text that cannot serve as a root gets the
    // path's own code. Both leave the handle null.
    EXPECT_CODE(ZAV_RESULT_INVALIDPATH, zav_volume_open("relative", &volume));
    EXPECT_EQ(nullptr, volume);
}

TEST_F(CInterfaceVolumeTest, ARelativeRootMayBeWrittenWithSlashes) {
    // Relative roots are resolved against the current directory, so it has to be the tree as long
    // as the volumes are opened.
    const zavtest::ScopedCurrentDirectory inTree(_tree.root());
    const std::string expected = _root + "\\clips\\reel1";
    for (const char* root : {".\\clips\\reel1", "./clips/reel1", ".\\clips/reel1", "clips/../clips/reel1/"}) {
        SCOPED_TRACE(root);
        const std::string text(root);
        // Taken through a std::string for its length; the end is one past the last character so
        // that the NUL comes along.
        const std::vector<std::uint16_t> units(text.c_str(), text.c_str() + text.size() + 1);
        for (const bool utf16 : {false, true}) {
            zav_volume* volume = nullptr;
            ASSERT_CODE(ZAV_RESULT_OK, utf16 ? zav_volume_open_utf16(units.data(), &volume)
                                             : zav_volume_open(root, &volume))
                << (utf16 ? "UTF-16" : "UTF-8");
            std::string resolved = textFrom([&](char* out, std::size_t size, std::size_t* needed) {
                return zav_volume_root(volume, out, size, needed);
            });
            // The reported root may end in a backslash, which says nothing about the resolving, so
            // it is removed before the comparison.
            if (!resolved.empty() && resolved.back() == '\\') {
                resolved.pop_back();
            }
            EXPECT_EQ(expected, resolved);
            zav_volume_close(volume);
        }
    }
}

TEST_F(CInterfaceVolumeTest, ARootInUtf16IsReadAsTheSameRootInUtf8) {
    // The tree's own path as the system names it: a native path on Linux, a drive path on Windows.
    const std::string native = _tree.path("clips/reel1").generic_string();
    for (const std::string& root : {native, native + "/", _root + "/clips/reel1"}) {
        SCOPED_TRACE(root);
        // The UTF-8 answer goes to the first place and the UTF-16 one to the second. They are
        // compared only with each other, since the text of a native root depends on the platform.
        std::string roots[2];
        for (const bool utf16 : {false, true}) {
            const std::vector<std::uint16_t> units(root.c_str(), root.c_str() + root.size() + 1);
            zav_volume* volume = nullptr;
            ASSERT_CODE(ZAV_RESULT_OK, utf16 ? zav_volume_open_utf16(units.data(), &volume)
                                             : zav_volume_open(root.c_str(), &volume))
                << (utf16 ? "UTF-16" : "UTF-8");
            roots[utf16 ? 1 : 0] = textFrom([&](char* out, std::size_t size, std::size_t* needed) {
                return zav_volume_root(volume, out, size, needed);
            });
            zav_volume_close(volume);
        }
        EXPECT_EQ(roots[0], roots[1]);
    }
}

TEST_F(CInterfaceVolumeTest, TheLibraryFreesWhatItHandsOut) {
    zav_listing* listing = nullptr;
    ASSERT_CODE(ZAV_RESULT_OK, zav_volume_list(_volume, "*", ZAV_LIST_DETAILS, &listing));
    zav_logger* logger = nullptr;
    ASSERT_CODE(ZAV_RESULT_OK, zav_logger_open("Module", &logger));
    // A second client: the library stays started after its stop, and the open volume keeps its strings.
    ASSERT_CODE(ZAV_RESULT_OK, zav_start(nullptr));
    // Starts are counted: this stop answers the second start, so the library still runs and its
    // objects are alive.
    zav_stop();
    EXPECT_LT(0u, qrx_host_live_objects());
    // Handles hold host objects of their own. All of them have to be given back, as well as the
    // last start, before the count can be zero.
    zav_logger_close(logger);
    zav_listing_free(listing);
    zav_volume_close(_volume);
    _volume = nullptr;
    zav_stop();
    // Anything left here is a reference that the library forgot to release.
    EXPECT_EQ(0u, qrx_host_live_objects());
    ASSERT_CODE(ZAV_RESULT_OK, zav_start(_logDir.c_str())); // for TearDown's stop
}

TEST_F(CInterfaceTest, LoggerWritesItsTextAsItStandsIntoTheNamedLogFile) {
    zav_logger* logger = nullptr;
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_logger_open("", &logger));
    ASSERT_CODE(ZAV_RESULT_OK, zav_logger_open("Pipeline", &logger));
    ASSERT_CODE(ZAV_RESULT_OK, zav_set_log_level(8));
    std::uint32_t level = 0;
    ASSERT_CODE(ZAV_RESULT_OK, zav_log_level(&level));
    EXPECT_EQ(8u, level);
    // The text holds format directives on purpose. Used as a format without arguments, %s and %n
    // would read or write through values that were never passed.
    ASSERT_CODE(ZAV_RESULT_OK, zav_logger_write(logger, 8, "100% of %s and %n done"));
    // A message above the level is dropped, but the call still succeeds, so callers need not check
    // the level first.
    ASSERT_CODE(ZAV_RESULT_OK, zav_logger_write(logger, 9, "above the level"));
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_logger_write(logger, 8, nullptr));
    zav_logger_close(logger);

    // The path is asked for while the library runs; without a start this call is refused.
    const std::string path = textFrom([&](char* out, std::size_t size, std::size_t* needed) {
        return zav_log_file_path(out, size, needed);
    });
    const std::string text = zavtest::readFile(path);
    // The start-up itself writes a line under the library's own name, ahead of the logger's lines.
    EXPECT_NE(std::string::npos, text.find("] ZAVUtilLib: ZAVUtilLib initialized\n")) << path;
    EXPECT_NE(std::string::npos, text.find("[8] Pipeline: 100% of %s and %n done\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("above the level"));
}

TEST(CInterfaceStartTest, AHostsOwnFactoryStartsTheLibrary) {
    EXPECT_CODE(ZAV_RESULT_INVALIDARG, zav_start_with_factory(nullptr, nullptr));
    void* factory = nullptr;
    ASSERT_EQ(0, qrx_host_create_factory(&factory));
    const std::string logDir = zavtest::freshTestDirectory("logs");
    ASSERT_CODE(ZAV_RESULT_OK, zav_start_with_factory(factory, logDir.c_str()));
    // Released while the library is still running: the conversion below works only if the library
    // keeps a reference of its own.
    static_cast<IQRXComponentFactory*>(factory)->Release(); // only borrowed by the start-up
    char url[64];
    EXPECT_CODE(ZAV_RESULT_OK, zav_url_from_path("C:\\a", url, sizeof url, nullptr));
    EXPECT_STREQ("file:///C%3A/a", url);
    zav_stop();
    zav_stop(); // one stop too many does nothing
    // Zero also shows that the extra stop released nothing twice and that the factory's last
    // reference is gone.
    EXPECT_EQ(0u, qrx_host_live_objects());
}

TEST_F(CInterfaceVolumeTest, AHandleSharedByThreadsTakesTurnsAndMayBeClosedMeanwhile) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // The threads capture a copy of the pointer and never read the member, which this thread
    // changes.
    zav_volume* const shared = _volume;
    for (int t = 0; t < 4; ++t) {
        // The threads only count what goes wrong, and the main thread reports it after the joins.
        threads.emplace_back([&failures, shared] {
            for (int i = 0; i < 20; ++i) {
                zav_listing* listing = nullptr;
                const std::int32_t code = zav_volume_list(shared, "*", ZAV_LIST_DETAILS, &listing);
                std::size_t count = 0;
                if (code == ZAV_RESULT_OK) {
                    // Each listing is complete whatever the other threads do: a volume that closes
                    // meanwhile may refuse a listing, but it may not shorten one.
                    if (zav_listing_count(listing, &count) != ZAV_RESULT_OK || count != 5) {
                        ++failures;
                    }
                    zav_listing_free(listing);
                } else if (code != ZAV_RESULT_INVALIDARG) { // closed meanwhile
                    ++failures;
                }
            }
        });
    }
    // Only a hint to the scheduler. The close may come before the first listing, between two or
    // after the last, and the test has to pass in each case.
    std::this_thread::yield();
    zav_volume_close(shared);
    // All threads must end before the counter they refer to goes away and before TearDown stops
    // the library.
    for (std::thread& thread : threads) {
        thread.join();
    }
    _volume = nullptr;
    EXPECT_EQ(0, failures.load());
}

} // namespace
