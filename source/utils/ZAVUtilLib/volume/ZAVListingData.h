// SPDX-License-Identifier: Apache-2.0
// ZAVListingData: the storage of a ZAVListing, which the volume's listings and walks fill.
#pragma once

#include "ZAVListing.h"

#include <vector>

namespace UTIL {

struct ZAVListingData {
    std::vector<unsigned short> text; ///< every path, each followed by a zero unit
    std::vector<ZAVEntry> entries;
    std::vector<ZAVListingError> errors;
};

} // namespace UTIL
