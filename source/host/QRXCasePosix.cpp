// Case mapping of the reference host through ICU.
#include "QRXCase.h"

#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace qrx::casemap {
namespace {

/// Runs one ICU mapping, growing the result once when the first guess of its length is too short.
template <class Mapping>
std::u16string mapped(const std::u16string& text, Mapping mapping) {
    if (text.empty()) {
        return std::u16string();
    }
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 3)) {
        throw std::bad_alloc();
    }
    const auto length = static_cast<int32_t>(text.size());
    std::u16string result(text.size() + text.size() / 2 + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t written =
            mapping(&result[0], static_cast<int32_t>(result.size()), text.data(), length, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.assign(static_cast<std::size_t>(written), u'\0');
            continue;
        }
        if (U_FAILURE(status)) {
            throw std::runtime_error(u_errorName(status));
        }
        result.resize(static_cast<std::size_t>(written));
        return result;
    }
    throw std::runtime_error("case mapping did not fit");
}

} // namespace

// The empty locale name selects ICU's root rules, so no language's special cases apply.
std::u16string toUpper(const std::u16string& text) {
    return mapped(text, [](UChar* out, int32_t room, const UChar* in, int32_t length, UErrorCode* status) {
        return u_strToUpper(out, room, in, length, "", status);
    });
}

std::u16string toLower(const std::u16string& text) {
    return mapped(text, [](UChar* out, int32_t room, const UChar* in, int32_t length, UErrorCode* status) {
        return u_strToLower(out, room, in, length, "", status);
    });
}

std::u16string foldCase(const std::u16string& text) {
    return mapped(text, [](UChar* out, int32_t room, const UChar* in, int32_t length, UErrorCode* status) {
        return u_strFoldCase(out, room, in, length, U_FOLD_CASE_DEFAULT, status);
    });
}

} // namespace qrx::casemap
