// SPDX-License-Identifier: Apache-2.0
// The process-wide table that turns a volume's 32-bit cookie into a hold on its iterator record.
#include "volume/ZAVVolumeInternal.h"

#include <mutex>
#include <unordered_map>

namespace UTIL {
namespace volume {

namespace {

/// The table is created on first use and never destroyed, so a volume that outlives static destruction
/// (a global one) can still leave it.
struct CookieTable {
    std::mutex lock;
    std::unordered_map<std::uint32_t, InternalIteratorData*> records;
    std::uint32_t counter = 0;
};

CookieTable& table() {
    static CookieTable* instance = new CookieTable();
    return *instance;
}

/// A bijection of the 32-bit values (odd multipliers and xor-shifts are invertible), so that successive
/// cookies are all different for 2^32 registrations yet not neighbours that a stray value hits by chance.
std::uint32_t scramble(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352du;
    value ^= value >> 15;
    value *= 0x846ca68bu;
    value ^= value >> 16;
    return value;
}

} // namespace

std::uint32_t registerIterator(InternalIteratorData* record) {
    CookieTable& cookies = table();
    std::lock_guard<std::mutex> guard(cookies.lock);
    std::uint32_t cookie = 0;
    do {
        cookie = scramble(++cookies.counter);
    } while (cookie == 0 || cookies.records.count(cookie) != 0);
    cookies.records.emplace(cookie, record);
    return cookie;
}

void unregisterIterator(std::uint32_t cookie) noexcept {
    if (cookie == 0) {
        return;
    }
    CookieTable& cookies = table();
    std::lock_guard<std::mutex> guard(cookies.lock);
    cookies.records.erase(cookie);
}

IteratorHold findIterator(std::uint32_t cookie) noexcept {
    if (cookie == 0) {
        return IteratorHold();
    }
    CookieTable& cookies = table();
    std::lock_guard<std::mutex> guard(cookies.lock);
    const auto found = cookies.records.find(cookie);
    if (found == cookies.records.end()) {
        return IteratorHold();
    }
    // A record in the table still has its volume's hold, so it cannot be freed before this one is counted.
    found->second->_holders.fetch_add(1, std::memory_order_relaxed);
    return IteratorHold(found->second);
}

void releaseIterator(InternalIteratorData* record) noexcept {
    if (record->_holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete record;
    }
}

} // namespace volume
} // namespace UTIL
