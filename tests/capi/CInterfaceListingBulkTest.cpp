// SPDX-License-Identifier: Apache-2.0
// Tests of a listing's names and records copied out in bulk, against the same listing read entry by entry.
#include "CInterfaceSupport.h"
#include "HostFixture.h"
#include "TempTree.h"
#include "ZAVUtilLibC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using zavtest::TempTree;

class CInterfaceListingBulkTest : public testing::Test {
protected:
    void SetUp() override {
        _logDir = zavtest::freshTestDirectory("logs");
        ASSERT_EQ(ZAV_RESULT_OK, zav_start(_logDir.c_str()));
        _tree.makeDirectory("clips");
        _tree.makeFile("b.mxf", "12345");
        _tree.makeFile("A.mxf", "1");
        _tree.makeFile("caf\xC3\xA9.wav", "wave");
        _tree.makeFile("clips/reel.1.wav", "");
        const std::string root = zavtest::utf8(_tree.windowsPath());
        ASSERT_EQ(ZAV_RESULT_OK, zav_volume_open(root.c_str(), &_volume));
    }
    void TearDown() override {
        zav_listing_free(_listing);
        zav_volume_close(_volume);
        zav_stop();
    }

    /// The listing's entries, one call for all of them.
    std::vector<zav_entry> entries() const { return zavtest::listingEntries(_listing); }

    /// Checks that the bulk copies of the listing are its entries, in order.
    void expectBulkIsEntries() {
        const std::vector<zav_entry> expected = entries();
        std::string joined;
        for (const zav_entry& entry : expected) {
            joined.append(entry.name, entry.name_size + 1u);
        }

        std::size_t needed = 99;
        const std::int32_t asked = zav_listing_names(_listing, nullptr, 0, &needed);
        EXPECT_EQ(joined.empty() ? ZAV_RESULT_OK : ZAV_RESULT_BUFFERTOOSMALL, asked);
        ASSERT_EQ(joined.size(), needed);
        std::string names(needed, '\x7F');
        ASSERT_EQ(ZAV_RESULT_OK, zav_listing_names(_listing, &names[0], names.size(), nullptr));
        EXPECT_EQ(joined, names);

        std::vector<zav_entry_record> records(expected.size() + 1);
        records[0].struct_size = sizeof(zav_entry_record);
        std::size_t written = 99;
        ASSERT_EQ(ZAV_RESULT_OK, zav_listing_records(_listing, 0, records.data(), records.size(), &written));
        ASSERT_EQ(expected.size(), written);
        for (std::size_t i = 0; i < written; ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(sizeof(zav_entry_record), records[i].struct_size);
            EXPECT_EQ(expected[i].kind, records[i].kind);
            EXPECT_EQ(expected[i].attributes, records[i].attributes);
            EXPECT_EQ(expected[i].name_size, records[i].name_size);
            EXPECT_EQ(expected[i].size, records[i].size);
            EXPECT_EQ(expected[i].created, records[i].created);
            EXPECT_EQ(expected[i].accessed, records[i].accessed);
            EXPECT_EQ(expected[i].modified, records[i].modified);
        }
    }

    std::string _logDir;
    TempTree _tree;
    zav_volume* _volume = nullptr;
    zav_listing* _listing = nullptr;
};

TEST_F(CInterfaceListingBulkTest, NamesAndRecordsAreTheEntriesInTheirOrder) {
    for (const char* pattern : {"*", "*.MXF", "nothing*"}) {
        for (const std::uint32_t flags : {0u, ZAV_LIST_DETAILS, ZAV_LIST_DETAILS | ZAV_LIST_DOTS}) {
            SCOPED_TRACE(std::string(pattern) + " flags " + std::to_string(flags));
            zav_listing_free(_listing);
            _listing = nullptr;
            ASSERT_EQ(ZAV_RESULT_OK, zav_volume_list(_volume, pattern, flags, &_listing));
            expectBulkIsEntries();
        }
    }
    // A walk's names are the bare names, not the paths that its buffer also holds.
    zav_listing_free(_listing);
    _listing = nullptr;
    ASSERT_EQ(ZAV_RESULT_OK, zav_volume_walk(_volume, "*", ZAV_LIST_DETAILS, -1, 1, &_listing));
    std::size_t needed = 0;
    ASSERT_EQ(ZAV_RESULT_BUFFERTOOSMALL, zav_listing_names(_listing, nullptr, 0, &needed));
    std::string names(needed, '#');
    ASSERT_EQ(ZAV_RESULT_OK, zav_listing_names(_listing, &names[0], names.size(), nullptr));
    const char walked[] = "A.mxf\0b.mxf\0caf\xC3\xA9.wav\0clips\0reel.1.wav";
    EXPECT_EQ(std::string(walked, sizeof walked), names);
    expectBulkIsEntries();
}

TEST_F(CInterfaceListingBulkTest, ShortBuffersPartialRangesAndLargerRecordsAreHandled) {
    ASSERT_EQ(ZAV_RESULT_OK, zav_volume_list(_volume, "*", ZAV_LIST_DETAILS, &_listing));
    const std::vector<zav_entry> expected = entries();
    ASSERT_EQ(4u, expected.size());
    std::size_t needed = 0;
    ASSERT_EQ(ZAV_RESULT_BUFFERTOOSMALL, zav_listing_names(_listing, nullptr, 0, &needed));
    // One byte short: refused, the buffer untouched.
    std::string names(needed - 1, '#');
    EXPECT_EQ(ZAV_RESULT_BUFFERTOOSMALL, zav_listing_names(_listing, &names[0], names.size(), nullptr));
    EXPECT_EQ(std::string(needed - 1, '#'), names);
    EXPECT_EQ(ZAV_RESULT_INVALIDARG, zav_listing_names(_listing, nullptr, 4, nullptr));

    // Entries 1 and 2 into records one word larger than this header's: the word is zeroed.
    struct Wider {
        zav_entry_record record;
        std::uint64_t more;
    };
    std::vector<Wider> wide(3);
    std::memset(wide.data(), 0x5A, wide.size() * sizeof(Wider));
    wide[0].record.struct_size = sizeof(Wider);
    std::size_t written = 0;
    ASSERT_EQ(ZAV_RESULT_OK, zav_listing_records(_listing, 1, &wide[0].record, 2, &written));
    ASSERT_EQ(2u, written);
    for (std::size_t i = 0; i < written; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sizeof(Wider), wide[i].record.struct_size);
        EXPECT_EQ(expected[i + 1].name_size, wide[i].record.name_size);
        EXPECT_EQ(expected[i + 1].size, wide[i].record.size);
        EXPECT_EQ(expected[i + 1].modified, wide[i].record.modified);
        EXPECT_EQ(0u, wide[i].more);
    }
    EXPECT_EQ(0x5A5A5A5Au, wide[2].record.struct_size);
    // At the end nothing; past it, and with a freed listing, refused.
    ASSERT_EQ(ZAV_RESULT_OK, zav_listing_records(_listing, 4, &wide[0].record, 3, &written));
    EXPECT_EQ(0u, written);
    EXPECT_EQ(ZAV_RESULT_INVALIDARG, zav_listing_records(_listing, 5, &wide[0].record, 3, &written));
    zav_listing_free(_listing);
    EXPECT_EQ(ZAV_RESULT_INVALIDARG, zav_listing_records(_listing, 0, &wide[0].record, 3, &written));
    EXPECT_EQ(ZAV_RESULT_INVALIDARG, zav_listing_names(_listing, nullptr, 0, &needed));
    _listing = nullptr;
}

} // namespace
