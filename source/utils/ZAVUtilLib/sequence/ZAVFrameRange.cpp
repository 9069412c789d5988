// SPDX-License-Identifier: Apache-2.0
// Frame ranges as text, both ways: "1-10", "1-13x4,14-17", "-5-5"; and the frames missing from a range.
#include "ZAVResult.h"
#include "ZAVSequence.h"

#include <algorithm>
#include <limits>
#include <new>

namespace UTIL {

namespace {

bool strictlyAscending(const std::vector<std::int64_t>& frames) {
    return std::adjacent_find(frames.begin(), frames.end(),
                              [](std::int64_t a, std::int64_t b) { return a >= b; }) == frames.end();
}

/// `later - earlier` for `earlier <= later`: it may pass the signed range, never the unsigned one.
std::uint64_t distance(std::int64_t earlier, std::int64_t later) {
    return static_cast<std::uint64_t>(later) - static_cast<std::uint64_t>(earlier);
}

/// `from + steps`, known to lie within the signed range.
std::int64_t advance(std::int64_t from, std::uint64_t steps) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + steps);
}

void appendNumber(std::string& text, std::int64_t value) {
    text += std::to_string(value);
}

void appendStep(std::string& text, std::uint64_t step) {
    text += std::to_string(step);
}

/// One part: a frame, "first-last", or "first-lastxstep" for a step above 1.
void appendPart(std::string& text, std::int64_t first, std::int64_t last, std::uint64_t step) {
    if (!text.empty()) {
        text += ',';
    }
    appendNumber(text, first);
    if (last != first) {
        text += '-';
        appendNumber(text, last);
        if (step > 1) {
            text += 'x';
            appendStep(text, step);
        }
    }
}

/// Reads an optionally signed decimal number at `*at` into `*value`; false when none is there or it does
/// not fit.
bool readNumber(const char*& at, std::int64_t* value) {
    const bool negative = *at == '-';
    const char* digits = negative ? at + 1 : at;
    if (*digits < '0' || *digits > '9') {
        return false;
    }
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        const std::uint64_t digit = static_cast<std::uint64_t>(*digits - '0');
        if (magnitude > (limit - digit) / 10) {
            return false;
        }
        magnitude = magnitude * 10 + digit;
    }
    *value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    at = digits;
    return true;
}

/// Reads a step (a positive decimal number) at `*at`.
bool readStep(const char*& at, std::uint64_t* step) {
    if (*at < '0' || *at > '9') {
        return false;
    }
    std::uint64_t value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        const std::uint64_t digit = static_cast<std::uint64_t>(*at - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    *step = value;
    return value != 0;
}

} // namespace

std::int32_t FormatFrameRange(const std::vector<std::int64_t>& frames, std::string& text) {
    if (!strictlyAscending(frames)) {
        return E_INVALIDARG;
    }
    try {
        std::string out;
        for (std::size_t i = 0; i < frames.size();) {
            if (i + 1 == frames.size()) {
                appendPart(out, frames[i], frames[i], 1);
                break;
            }
            // The longest run with the step of the first two frames.
            const std::uint64_t step = distance(frames[i], frames[i + 1]);
            std::size_t last = i + 1;
            while (last + 1 < frames.size() && distance(frames[last], frames[last + 1]) == step) {
                ++last;
            }
            if (step == 1 || last - i >= 2) {
                appendPart(out, frames[i], frames[last], step);
                i = last + 1;
            } else {
                // Two frames a step apart: the first alone; the second may start a run of its own.
                appendPart(out, frames[i], frames[i], 1);
                ++i;
            }
        }
        text = std::move(out);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

std::int32_t ParseFrameRange(const char* text, std::vector<std::int64_t>& frames, std::size_t maxFrames) {
    if (text == nullptr) {
        return E_INVALIDARG;
    }
    try {
        std::vector<std::int64_t> out;
        for (const char* at = text; *at != '\0';) {
            std::int64_t first = 0;
            if (!readNumber(at, &first)) {
                return E_INVALIDARG;
            }
            std::int64_t last = first;
            std::uint64_t step = 1;
            if (*at == '-') {
                ++at;
                if (!readNumber(at, &last)) {
                    return E_INVALIDARG;
                }
                if (*at == 'x' && !readStep(++at, &step)) {
                    return E_INVALIDARG;
                }
            }
            if (*at == ',') {
                ++at;
                if (*at == '\0') {
                    return E_INVALIDARG; // a comma ends no part
                }
            } else if (*at != '\0') {
                return E_INVALIDARG;
            }
            // A run downwards holds the frames from `first` down by the step.
            const bool down = last < first;
            const std::uint64_t span = down ? distance(last, first) : distance(first, last);
            const std::uint64_t count = span / step + 1; // span / step < 2^64 - 1 unless step is 1
            if (count == 0 || count > maxFrames - std::min(maxFrames, out.size())) {
                return E_INVALIDARG; // count 0: the whole 64-bit range wrapped
            }
            for (std::uint64_t k = 0; k < count; ++k) {
                const std::uint64_t offset = k * step;
                out.push_back(down ? advance(first, 0 - offset) : advance(first, offset));
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        frames = std::move(out);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

std::int32_t FormatMissingFrames(const std::vector<std::int64_t>& frames, std::string& text, std::uint64_t* pCount) {
    if (!strictlyAscending(frames)) {
        return E_INVALIDARG;
    }
    try {
        std::string out;
        std::uint64_t count = 0;
        for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
            const std::uint64_t gap = distance(frames[i], frames[i + 1]) - 1;
            if (gap > 0) {
                appendPart(out, frames[i] + 1, frames[i + 1] - 1, 1);
                count += gap;
            }
        }
        text = std::move(out);
        if (pCount != nullptr) {
            *pCount = count;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace UTIL
