// SPDX-License-Identifier: Apache-2.0
// The library's debug assertion: reports through the installed handler, then the caller goes on safely.
#pragma once

namespace UTIL {
void reportAssertion(const char* condition, const char* file, int line);
} // namespace UTIL

/// Reports `condition` as written when it is false; evaluates to whether it held, so callers can bail out.
#define ZAV_ASSERT(condition)                                                                                \
    ((condition) ? true : (::UTIL::reportAssertion(#condition, __FILE__, __LINE__), false))
