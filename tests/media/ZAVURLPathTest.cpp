// SPDX-License-Identifier: Apache-2.0
// "file:///" URLs back to paths: escapes and slashes, round trips through the URL, refused URLs, failures.
#include "FailingAllocator.h"
#include "HostFixture.h"
#include "ZAVMedia.h"
#include "ZAVMediaTestText.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using UTIL::MakeFilePathFromURLPath;
using UTIL::MakeURLPathFromFilePath;
using zavtest::HostText;
using zavtest::printable;
using zavtest::sentinel;
using zavtest::wideUnits;

/// The text of the object that `function` hands back for `input` (wide-character text, released), or
/// "<refused: CODE>" with the slot checked untouched.
template <class Function>
std::string resultOf(Function function, IQRXString* input) {
    IQRXString* result = sentinel();
    const std::int32_t code = function(input, &result);
    if (code != S_OK) {
        EXPECT_EQ(result, sentinel());
        return "<refused: " + zavtest::codeName(code) + ">";
    }
    EXPECT_EQ(result->GetUnicodeType(), kUnicodeTypeWCHAR);
    const std::u16string text = wideUnits(result);
    result->Release();
    return printable(text);
}

const std::string kRefused = "<refused: " + zavtest::codeName(E_INVALIDARG) + ">";

using ZAVURLPathStartedTest = zavtest::StartedLibrary;

TEST_F(ZAVURLPathStartedTest, DecodesEscapesAndMakesSlashesBackslashes) {
    const struct {
        std::u16string url;
        std::u16string path;
    } cases[] = {
        {u"file:///C%3A/Media/clip%2001.mxf", u"C:\\Media\\clip 01.mxf"},
        {u"file:///dir%2Fa%3Fb", u"dir/a?b"},
        {u"file:///100%25", u"100%"},
        {u"file:///%20", u" "},
        {u"file:///C%3A/dir/", u"C:\\dir\\"},
        {u"file://///server/share/x", u"\\\\server\\share\\x"},
        {u"file:///abc", u"abc"},
        {u"file:///%09%01%1F%7F", u"\t\x01\x1F\x7F"},
        // Either case: the scheme and the escapes' digits.
        {u"FILE:///c%3a/a%2fb", u"c:\\a/b"},
        {u"File:///x", u"x"},
        // Escapes of characters that need none, and raw characters that another writer left unescaped.
        {u"file:///%41%62%2E", u"Ab."},
        {u"file:///a b#c?d\\e", u"a b#c?d\\e"},
        // 16-bit units above 0x7F are copied; escaped bytes above 0x7F are UTF-8.
        {u"file:///D%3A/Ünïcode/é.wav", u"D:\\Ünïcode\\é.wav"},
        {u"file:///%C3%A9%E2%82%AC", u"é€"},
        {u"file:///clip%F0%9F%8E%AC%201", u"clip\U0001F3AC 1"},
        {u"file:///%F4%8F%BF%BF%EF%BF%BD", u"\U0010FFFF\uFFFD"},
        {u"file:///\U0001F3AC\\", u"\U0001F3AC\\"},
        // Escaped bytes that are not well-formed UTF-8 (stray, truncated, overlong, surrogate, too large; an
        // escape followed by a raw character): each byte that begins no sequence is U+DC00 + byte, as a
        // name's byte that is not UTF-8 travels, and the bytes after it are read anew.
        {u"file:///%80", std::u16string{char16_t(0xDC80)}},
        {u"file:///%BF", std::u16string{char16_t(0xDCBF)}},
        {u"file:///%FF", std::u16string{char16_t(0xDCFF)}},
        {u"file:///%C3", std::u16string{char16_t(0xDCC3)}},
        {u"file:///%C3x", std::u16string{char16_t(0xDCC3), u'x'}},
        {u"file:///%C3%28", std::u16string{char16_t(0xDCC3), u'('}},
        {u"file:///%C3%C3%A9", std::u16string{char16_t(0xDCC3), char16_t(0xE9)}},
        {u"file:///%E2%82", std::u16string{char16_t(0xDCE2), char16_t(0xDC82)}},
        {u"file:///%E2%82x", std::u16string{char16_t(0xDCE2), char16_t(0xDC82), u'x'}},
        {u"file:///%C0%80", std::u16string{char16_t(0xDCC0), char16_t(0xDC80)}},
        {u"file:///%C1%BF", std::u16string{char16_t(0xDCC1), char16_t(0xDCBF)}},
        {u"file:///%E0%9F%BF", std::u16string{char16_t(0xDCE0), char16_t(0xDC9F), char16_t(0xDCBF)}},
        {u"file:///%F0%8F%BF%BF",
         std::u16string{char16_t(0xDCF0), char16_t(0xDC8F), char16_t(0xDCBF), char16_t(0xDCBF)}},
        {u"file:///%ED%A0%80", std::u16string{char16_t(0xDCED), char16_t(0xDCA0), char16_t(0xDC80)}},
        {u"file:///%ED%BF%BF", std::u16string{char16_t(0xDCED), char16_t(0xDCBF), char16_t(0xDCBF)}},
        {u"file:///%F4%90%80%80",
         std::u16string{char16_t(0xDCF4), char16_t(0xDC90), char16_t(0xDC80), char16_t(0xDC80)}},
        {u"file:///%F5%80%80%80",
         std::u16string{char16_t(0xDCF5), char16_t(0xDC80), char16_t(0xDC80), char16_t(0xDC80)}},
        {u"file:///%F0%9F%8E", std::u16string{char16_t(0xDCF0), char16_t(0xDC9F), char16_t(0xDC8E)}},
        {u"file:///%C3\u00A9", std::u16string{char16_t(0xDCC3), char16_t(0xA9)}},
    };
    HostText host;
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.url));
        EXPECT_EQ(resultOf(MakeFilePathFromURLPath, host.units16(kUnicodeTypeWCHAR, c.url)),
                  printable(c.path));
    }
}

TEST_F(ZAVURLPathStartedTest, RefusesTextThatIsNoFileUrlOrHasMalformedEscapes) {
    const std::u16string urls[] = {
        // Not a "file:///" URL, or one without a path.
        u"",
        u"file:",
        u"file://",
        u"file:///",
        u"file:/x",
        u"file//x",
        u"file:x",
        u"http:///x",
        u"files:///x",
        u"fil:///x",
        u" file:///x",
        u"C:\\Media\\clip.mxf",
        u"file://server/share",
        // A percent sign without two hexadecimal digits.
        u"file:///%",
        u"file:///a%",
        u"file:///%2",
        u"file:///%G0",
        u"file:///%2G",
        u"file:///%%20",
        u"file:///% 20",
        u"file:///%\u0663\u0660",
        // An escaped zero.
        u"file:///%00",
        u"file:///a%00b",
    };
    HostText host;
    for (const std::u16string& url : urls) {
        SCOPED_TRACE(printable(url));
        EXPECT_EQ(resultOf(MakeFilePathFromURLPath, host.units16(kUnicodeTypeWCHAR, url)), kRefused);
    }
}

/// The path back from the URL of `path`.
std::string roundTrip(HostText& host, const std::u16string& path) {
    IQRXString* url = nullptr;
    EXPECT_EQ(MakeURLPathFromFilePath(host.units16(kUnicodeTypeWCHAR, path), &url), S_OK);
    if (url == nullptr) {
        return "<no URL>";
    }
    std::string back = resultOf(MakeFilePathFromURLPath, url);
    url->Release();
    return back;
}

TEST_F(ZAVURLPathStartedTest, EveryPathComesBackThroughItsUrl) {
    std::u16string everyASCII;
    for (char16_t c = 1; c < 0x80; ++c) {
        everyASCII.push_back(c);
    }
    const std::u16string paths[] = {
        u"C:\\Media\\clip 01.mxf",
        u"dir/a?b",
        u"100%",
        u"%41%2F",
        u" ",
        u"C:\\dir\\",
        u"\\\\server\\share\\x",
        u"file:///x",
        u" <>#%{}|\\^~[]`;/?:@=&",
        u"\t\n\r\x01\x1F\x7F",
        everyASCII,
        u"D:\\Ünïcode\\é.wav",
        u"\u0080\u00FF\u0100\u20AC\uFFFD\uFFFF",
        u"clip\U0001F3AC 1",
        // Unpaired surrogates are 16-bit units like any other.
        std::u16string{u'a', char16_t(0xD800), u'\\', char16_t(0xDC00)},
    };
    HostText host;
    for (const std::u16string& path : paths) {
        SCOPED_TRACE(printable(path));
        EXPECT_EQ(roundTrip(host, path), printable(path));
    }
    // Every single 16-bit unit, alone and between two others.
    for (std::uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
        const std::u16string path{u'a', static_cast<char16_t>(unit), u'b'};
        const std::string back = roundTrip(host, path);
        if (back != printable(path)) {
            ADD_FAILURE() << "unit " << unit << " came back as " << back;
            break;
        }
    }
    // A long path with every kind of piece.
    std::u16string longPath;
    for (int i = 0; i < 20000; ++i) {
        longPath += u"a b\\%\U0001F3AC/\x01";
    }
    EXPECT_TRUE(roundTrip(host, longPath) == printable(longPath));
}

TEST_F(ZAVURLPathStartedTest, ReadsUrlsInEveryEncodingAndLeavesTheCallersObjectAsItWas) {
    HostText host;
    const struct {
        const char* name;
        IQRXString* url;
    } cases[] = {
        {"UTF-8", host.utf8("file:///D%3A/%C3%9C%20/\xC3\x9C\xF0\x9F\x8E\xAC.wav")},
        {"UTF-16", host.units16(kUnicodeTypeUTF16, u"file:///D%3A/%C3%9C%20/\u00DC\U0001F3AC.wav")},
        {"WCHAR", host.units16(kUnicodeTypeWCHAR, u"file:///D%3A/%C3%9C%20/\u00DC\U0001F3AC.wav")},
        {"UTF-32", host.utf32(U"file:///D%3A/%C3%9C%20/\u00DC\U0001F3AC.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const _qrxUnicodeType type = c.url->GetUnicodeType();
        EXPECT_EQ(resultOf(MakeFilePathFromURLPath, c.url), printable(u"D:\\\u00DC \\\u00DC\U0001F3AC.wav"));
        EXPECT_EQ(c.url->GetUnicodeType(), type);
        EXPECT_EQ(printable(wideUnits(c.url)), printable(u"file:///D%3A/%C3%9C%20/\u00DC\U0001F3AC.wav"));
    }
}

TEST_F(ZAVURLPathStartedTest, NullArgumentsAreInvalidAndLeaveTheSlotAsItWas) {
    HostText host;
    IQRXString* slot = sentinel();
    EXPECT_EQ(zavtest::codeName(MakeFilePathFromURLPath(nullptr, &slot)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(
        zavtest::codeName(MakeFilePathFromURLPath(host.units16(kUnicodeTypeWCHAR, u"file:///x"), nullptr)),
        zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(slot, sentinel());
}

TEST(ZAVURLPathTest, BeforeStartUpAUrlIsJudgedWhereItIsReadAndNoPathIsMade) {
    HostText host;
    IQRXString* slot = sentinel();
    // Wide-character text is read in place: a refused URL is known before a new object is needed.
    EXPECT_EQ(
        zavtest::codeName(MakeFilePathFromURLPath(host.units16(kUnicodeTypeWCHAR, u"http:///x"), &slot)),
        zavtest::codeName(E_INVALIDARG));
    EXPECT_THROW_CODE(MakeFilePathFromURLPath(host.units16(kUnicodeTypeWCHAR, u"file:///x"), &slot),
                      ZAV_E_NOSTRING);
    // Any other text must first be converted.
    EXPECT_THROW_CODE(MakeFilePathFromURLPath(host.utf8("file:///x"), &slot), ZAV_E_NOSTRING);
    EXPECT_THROW_CODE(MakeFilePathFromURLPath(host.utf8("http:///x"), &slot), ZAV_E_NOSTRING);
    EXPECT_EQ(slot, sentinel());
}

TEST_F(ZAVURLPathStartedTest, HostFailuresAreThrownAndLeaveTheSlotAsItWas) {
    HostText host;
    zavtest::expectHostFailuresThrown(MakeFilePathFromURLPath,
                                      host.units16(kUnicodeTypeWCHAR, u"file:///C%3A/a.b"));
}

TEST_F(ZAVURLPathStartedTest, AnExhaustedAllocationReachesTheCallerAndLeavesTheSlotAsItWas) {
    HostText host;
    const struct {
        const char* name;
        IQRXString* url;
    } cases[] = {
        {"path of a WCHAR URL", host.units16(kUnicodeTypeWCHAR, u"file:///C%3A/a%20b/c.d")},
        {"path of a UTF-8 URL", host.utf8("file:///C%3A/a%20b/c.d")},
    };
    for (const auto& c : cases) {
        // One run first: the host may keep a converted form of the URL in its object, which is no leak.
        EXPECT_EQ(resultOf(MakeFilePathFromURLPath, c.url), "C:\\a b\\c.d");
        const std::uint32_t points = zavtest::alloc::sweep(c.name, [&] {
            IQRXString* slot = sentinel();
            std::int32_t result = S_OK;
            try {
                result = MakeFilePathFromURLPath(c.url, &slot);
            } catch (const std::bad_alloc&) {
                zavtest::alloc::disarm();
                EXPECT_EQ(slot, sentinel());
                throw;
            } catch (std::int32_t code) {
                zavtest::alloc::disarm();
                EXPECT_EQ(zavtest::codeName(code), zavtest::codeName(QRX_E_OUTOFMEMORY));
                EXPECT_EQ(slot, sentinel());
                return;
            }
            zavtest::alloc::disarm();
            ASSERT_EQ(result, S_OK);
            EXPECT_EQ(printable(wideUnits(slot)), "C:\\a b\\c.d");
            slot->Release();
        });
        EXPECT_GE(points, 1u) << c.name;
    }
}

} // namespace
