// SPDX-License-Identifier: Apache-2.0
// Fuzzes the frame range text: any text read by ParseFrameRange, and any ascending frames written by
// FormatFrameRange, reads back as the same frames and writes as the same text; the missing frames fill the
// range's gaps exactly.
#include "FuzzSupport.h"
#include "ZAVResult.h"
#include "ZAVSequence.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<std::int64_t>;

/// Few enough frames that every run stays quick.
constexpr std::size_t kLimit = 4096;

/// Checks the round trip of ascending, distinct `frames` and their missing frames.
void checkFrames(const Frames& frames) {
    std::string text;
    check(UTIL::FormatFrameRange(frames, text) == S_OK);
    Frames back;
    check(UTIL::ParseFrameRange(text.c_str(), back, frames.size()) == S_OK);
    check(back == frames);
    std::string again;
    check(UTIL::FormatFrameRange(back, again) == S_OK && again == text);

    std::string missingText;
    std::uint64_t missing = 0;
    check(UTIL::FormatMissingFrames(frames, missingText, &missing) == S_OK);
    if (frames.empty()) {
        check(missing == 0 && missingText.empty());
        return;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(frames.back()) - static_cast<std::uint64_t>(frames.front());
    check(missing == span - (frames.size() - 1));
    if (missing > kLimit) {
        return;
    }
    // The missing frames and the frames are every frame from the first to the last, each once.
    Frames gaps;
    check(UTIL::ParseFrameRange(missingText.c_str(), gaps, kLimit) == S_OK && gaps.size() == missing);
    std::size_t inFrames = 0;
    std::size_t inGaps = 0;
    for (std::uint64_t k = 0; k <= span; ++k) {
        const auto frame = static_cast<std::int64_t>(static_cast<std::uint64_t>(frames.front()) + k);
        if (inFrames < frames.size() && frames[inFrames] == frame) {
            ++inFrames;
        } else {
            check(inGaps < gaps.size() && gaps[inGaps] == frame);
            ++inGaps;
        }
    }
    check(inFrames == frames.size() && inGaps == gaps.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    if ((data[0] & 1) == 0) {
        // Text: what it reads is ascending and distinct, and round-trips.
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        Frames frames = {42};
        const std::int32_t read = UTIL::ParseFrameRange(text.c_str(), frames, kLimit);
        if (read != S_OK) {
            check(read == E_INVALIDARG && frames == Frames{42});
            return 0;
        }
        check(frames.size() <= kLimit);
        for (std::size_t i = 1; i < frames.size(); ++i) {
            check(frames[i - 1] < frames[i]);
        }
        checkFrames(frames);
        return 0;
    }
    // Frames: a start and steps, each step a byte (1 to 256) or, after a 0 byte, eight bytes.
    if (size < 9) {
        return 0;
    }
    std::uint64_t value = 0;
    std::memcpy(&value, data + 1, 8);
    Frames frames = {static_cast<std::int64_t>(value)};
    for (std::size_t at = 9; at < size && frames.size() < kLimit;) {
        std::uint64_t step = data[at] + 1u;
        ++at;
        if (step == 1 && at + 8 <= size) {
            std::memcpy(&step, data + at, 8);
            at += 8;
            step = step == 0 ? 1 : step;
        }
        const std::uint64_t room =
            static_cast<std::uint64_t>(INT64_MAX) - static_cast<std::uint64_t>(frames.back());
        if (step > room) {
            break;
        }
        frames.push_back(static_cast<std::int64_t>(static_cast<std::uint64_t>(frames.back()) + step));
    }
    checkFrames(frames);
    return 0;
}
