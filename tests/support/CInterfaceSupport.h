// SPDX-License-Identifier: Apache-2.0
// Helpers of the C interface's suites: a listing's records read back in one call.
#pragma once

#include "ZAVUtilLibC.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace zavtest {

/// Every record of `listing`, copied out by one zav_listing_entries call (none for an empty listing); each
/// call is expected to succeed and the copy to be whole.
inline std::vector<zav_entry> listingEntries(const zav_listing* listing) {
    std::size_t count = 0;
    EXPECT_EQ(ZAV_RESULT_OK, zav_listing_count(listing, &count));
    std::vector<zav_entry> entries(count);
    std::size_t written = 0;
    if (count != 0) {
        entries[0].struct_size = sizeof(zav_entry);
        EXPECT_EQ(ZAV_RESULT_OK, zav_listing_entries(listing, 0, entries.data(), count, &written));
    }
    EXPECT_EQ(count, written);
    return entries;
}

} // namespace zavtest
