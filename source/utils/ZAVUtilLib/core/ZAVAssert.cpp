// SPDX-License-Identifier: Apache-2.0
// The library's debug assertion handler.
#include "core/ZAVAssert.h"
#include "ZAVStartup.h"

#include <atomic>
#include <cstdio>

namespace {

void defaultHandler(const char* condition, const char* file, int line) {
#if !defined(NDEBUG)
    std::fprintf(stderr, "ZAVUtilLib assertion failed: %s, %s(%d)\n", condition, file, line);
#else
    (void)condition;
    (void)file;
    (void)line;
#endif
}

std::atomic<ZAVAssertHandler> gAssertHandler{&defaultHandler};

} // namespace

ZAVAssertHandler ZAVSetAssertHandler(ZAVAssertHandler handler) {
    return gAssertHandler.exchange(handler != nullptr ? handler : &defaultHandler);
}

namespace UTIL {

void reportAssertion(const char* condition, const char* file, int line) {
    gAssertHandler.load()(condition, file, line);
}

} // namespace UTIL
