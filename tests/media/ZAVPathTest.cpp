// SPDX-License-Identifier: Apache-2.0
// File paths to "file:///" URLs and bare file names: every special character, long paths, the failure table.
#include "FaultHost.h"
#include "HostFixture.h"
#include "ZAVMedia.h"
#include "FailingAllocator.h"
#include "ZAVMediaTestText.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using UTIL::MakeURLPathFromFilePath;
using UTIL::ZAVSplitPath;
using zavtest::HostText;
using zavtest::printable;
using zavtest::sentinel;
using zavtest::wideUnits;

/// Runs `function` on `path` and gives the text of the object it hands back, which must be wide-character
/// text; the object is released.
template <class Function>
std::u16string resultText(Function function, IQRXString* path) {
    IQRXString* result = sentinel();
    EXPECT_EQ(zavtest::codeName(function(path, &result)), zavtest::codeName(S_OK));
    if (result == nullptr || result == sentinel()) {
        ADD_FAILURE() << "no object handed back";
        return u"<none>";
    }
    EXPECT_EQ(result->GetUnicodeType(), kUnicodeTypeWCHAR);
    std::u16string text = wideUnits(result);
    result->Release();
    return text;
}

std::u16string repeated(const std::u16string& piece, std::size_t times) {
    std::u16string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

using ZAVPathStartedTest = zavtest::StartedLibrary;

TEST_F(ZAVPathStartedTest, MakesFileUrls) {
    const struct {
        std::u16string path;
        std::u16string url;
    } cases[] = {
        {u"C:\\Media\\clip 01.mxf", u"file:///C%3A/Media/clip%2001.mxf"},
        {u"dir/a?b", u"file:///dir%2Fa%3Fb"},
        {u"100%", u"file:///100%25"},
        {u" ", u"file:///%20"},
        {u"C:\\dir\\", u"file:///C%3A/dir/"},
        {u"abc", u"file:///abc"},
        {u"\\\\server\\share\\x", u"file://///server/share/x"},
        {u"file:///x", u"file:///file%3A%2F%2F%2Fx"},
        // Characters outside the set are copied, quotes and parentheses included.
        {u"a-b_c.d!$'()*+,\"", u"file:///a-b_c.d!$'()*+,\""},
        // Control characters are escaped: a URL holds none raw.
        {u"\t\x01\x7F", u"file:///%09%01%7F"},
        {u"tab\there\nline", u"file:///tab%09here%0Aline"},
        // Above 0x7F and beyond the basic plane: the 16-bit units are copied, never turned into UTF-8.
        {u"D:\\Ünïcode\\é.wav", u"file:///D%3A/Ünïcode/é.wav"},
        {u"\u0080\u00FF\u0100\u20AC\uFFFD\uFFFF", u"file:///\u0080\u00FF\u0100\u20AC\uFFFD\uFFFF"},
        {u"clip\U0001F3AC 1", u"file:///clip\U0001F3AC%201"},
        {u"\U00010000\U0010FFFF", u"file:///\U00010000\U0010FFFF"},
        // A pair whose low half is one of U+DC80..U+DCFF (as a name's byte that is not UTF-8 is carried) is
        // still a character: U+1F4A9 is U+D83D U+DCA9, U+228A2 is U+D84A U+DCA2.
        {u"take\U0001F4A9.mxf", u"file:///take\U0001F4A9.mxf"},
        {u"\U000228A2\U0001F480\U0001F4FF", u"file:///\U000228A2\U0001F480\U0001F4FF"},
        {u"\U00010080\U0010FCFF", u"file:///\U00010080\U0010FCFF"}, // high halves U+D800 and U+DBFF
        // The set in its order: the 21 outputs joined, one slash for the backslash.
        {u" <>#%{}|\\^~[]`;/?:@=&", u"file:///%20%3C%3E%23%25%7B%7D%7C/%5E%7E%5B%5D%60%3B%2F%3F%3A%40%3D%26"},
    };
    HostText host;
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.path));
        EXPECT_EQ(printable(resultText(MakeURLPathFromFilePath, host.units16(kUnicodeTypeWCHAR, c.path))),
                  printable(c.url));
    }
}

TEST_F(ZAVPathStartedTest, EncodesEachSpecialCharacterAlone) {
    const struct {
        char16_t character;
        const char16_t* written;
    } cases[] = {
        {u' ', u"%20"}, {u'<', u"%3C"}, {u'>', u"%3E"}, {u'#', u"%23"}, {u'%', u"%25"}, {u'{', u"%7B"},
        {u'}', u"%7D"}, {u'|', u"%7C"}, {u'\\', u"/"},  {u'^', u"%5E"}, {u'~', u"%7E"}, {u'[', u"%5B"},
        {u']', u"%5D"}, {u'`', u"%60"}, {u';', u"%3B"}, {u'/', u"%2F"}, {u'?', u"%3F"}, {u':', u"%3A"},
        {u'@', u"%40"}, {u'=', u"%3D"}, {u'&', u"%26"},
    };
    HostText host;
    for (const auto& c : cases) {
        const std::u16string path = std::u16string(u"a") + c.character + u"b";
        SCOPED_TRACE(printable(path));
        EXPECT_EQ(printable(resultText(MakeURLPathFromFilePath, host.units16(kUnicodeTypeWCHAR, path))),
                  printable(u"file:///a" + std::u16string(c.written) + u"b"));
    }
    // Every control character is escaped.
    for (char16_t c = 0x01; c < 0x80; c = c == 0x1F ? 0x7F : c + 1) {
        static const char kHex[] = "0123456789ABCDEF";
        const std::u16string escaped = {u'%', static_cast<char16_t>(kHex[c >> 4]),
                                        static_cast<char16_t>(kHex[c & 0xF])};
        EXPECT_EQ(printable(resultText(MakeURLPathFromFilePath,
                                       host.units16(kUnicodeTypeWCHAR, std::u16string(1, c)))),
                  printable(u"file:///" + escaped))
            << "character " << int(c);
    }
    // Every other printable ASCII character is copied.
    for (char16_t c = 0x21; c < 0x7F; ++c) {
        bool special = false;
        for (const auto& row : cases) {
            special = special || row.character == c;
        }
        if (!special) {
            EXPECT_EQ(
                resultText(MakeURLPathFromFilePath, host.units16(kUnicodeTypeWCHAR, std::u16string(1, c))),
                u"file:///" + std::u16string(1, c))
                << "character " << int(c);
        }
    }
}

TEST_F(ZAVPathStartedTest, ReadsPathsInEveryEncoding) {
    HostText host;
    const std::u16string expected = u"file:///D%3A/%25C3%259C%20/\u00DC\U0001F3AC.wav";
    const struct {
        const char* name;
        IQRXString* path;
    } cases[] = {
        {"UTF-8", host.utf8("D:\\%C3%9C \\\xC3\x9C\xF0\x9F\x8E\xAC.wav")},
        {"UTF-16", host.units16(kUnicodeTypeUTF16, u"D:\\%C3%9C \\\u00DC\U0001F3AC.wav")},
        {"WCHAR", host.units16(kUnicodeTypeWCHAR, u"D:\\%C3%9C \\\u00DC\U0001F3AC.wav")},
        {"UTF-32", host.utf32(U"D:\\%C3%9C \\\u00DC\U0001F3AC.wav")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const _qrxUnicodeType type = c.path->GetUnicodeType();
        EXPECT_EQ(printable(resultText(MakeURLPathFromFilePath, c.path)), printable(expected));
        EXPECT_EQ(printable(resultText(ZAVSplitPath, c.path)), printable(u"\u00DC\U0001F3AC"));
        // The caller's object keeps its encoding and its text.
        EXPECT_EQ(c.path->GetUnicodeType(), type);
        EXPECT_EQ(printable(wideUnits(c.path)), printable(u"D:\\%C3%9C \\\u00DC\U0001F3AC.wav"));
    }
}

TEST_F(ZAVPathStartedTest, MakesUrlsOfVeryLongPaths) {
    HostText host;
    const std::u16string path = repeated(u"a b\\", 25000); // 100,000 characters
    ASSERT_EQ(path.size(), 100000u);
    const std::u16string url = resultText(MakeURLPathFromFilePath, host.units16(kUnicodeTypeWCHAR, path));
    EXPECT_EQ(url.size(), 8u + 25000u * 6u);
    EXPECT_TRUE(url == u"file:///" + repeated(u"a%20b/", 25000));
}

TEST_F(ZAVPathStartedTest, GivesTheFileNameWithoutDirectoryAndExtension) {
    const struct {
        std::u16string path;
        std::u16string name;
    } cases[] = {
        {u"C:\\Media\\clip 01.mxf", u"clip 01"},
        {u"archive.tar.gz", u"archive.tar"},
        {u"take.1.wav", u"take.1"},
        {u"C:\\dir.old\\readme", u"readme"},
        {u".profile", u""},
        {u"D:name.ext", u"name"},
        {u"abc", u"abc"},
        {u"", u""},
        {u"C:\\dir\\", u""},
        {u"C:", u""},
        {u"C:.", u""},
        {u"name.", u"name"},
        {u"..", u"."},
        {u"dir\\..", u"."},
        // Backslashes and slashes separate, mixed freely; the last one counts.
        {u"a/b\\c.d", u"c"},
        {u"a\\b/c.d", u"c"},
        {u"C:/x\\y/z.e", u"z"},
        {u"\\\\server\\share\\file.txt", u"file"},
        {u"/usr/local/lib.so.1", u"lib.so"},
        {u"a.b/c", u"c"},
        {u"dir.d\\", u""},
        // A drive is only a colon in the second place.
        {u"X:Y:z.w", u"Y:z"},
        {u":x", u":x"},
        {u"ab:c.d", u"ab:c"},
        {u"1:two", u"two"},
        // Text above 0x7F and beyond the basic plane is kept as it is.
        {u"D:\\Ünïcode\\é.wav", u"é"},
        {u"\U0001F3AC\\\U0001F3A5.\U0001F4F7", u"\U0001F3A5"},
    };
    HostText host;
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.path));
        EXPECT_EQ(printable(resultText(ZAVSplitPath, host.units16(kUnicodeTypeUTF16, c.path))),
                  printable(c.name));
    }
}

TEST_F(ZAVPathStartedTest, GivesLongFileNamesWhole) {
    HostText host;
    const std::u16string longName(300, u'n');
    EXPECT_EQ(resultText(ZAVSplitPath, host.units16(kUnicodeTypeUTF16, u"C:\\dir\\" + longName + u".ext")),
              longName);
    const std::u16string huge = repeated(u"dir\\", 1000) + std::u16string(100000, u'x') + u".y";
    EXPECT_TRUE(resultText(ZAVSplitPath, host.units16(kUnicodeTypeUTF16, huge)) ==
                std::u16string(100000, u'x'));
}

TEST_F(ZAVPathStartedTest, ArgumentFailuresLeaveTheSlotAsItWas) {
    HostText host;
    IQRXString* path = host.units16(kUnicodeTypeWCHAR, u"C:\\a.b");
    IQRXString* empty = host.units16(kUnicodeTypeWCHAR, u"");
    IQRXString* slot = sentinel();
    EXPECT_EQ(zavtest::codeName(MakeURLPathFromFilePath(nullptr, &slot)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(MakeURLPathFromFilePath(path, nullptr)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(MakeURLPathFromFilePath(empty, &slot)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(MakeURLPathFromFilePath(host.utf8(""), &slot)),
              zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(ZAVSplitPath(nullptr, &slot)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(ZAVSplitPath(path, nullptr)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(slot, sentinel());
    // An empty text is an empty name, not a failure.
    EXPECT_EQ(resultText(ZAVSplitPath, empty), u"");
}

TEST_F(ZAVPathStartedTest, AnExhaustedAllocationReachesTheCallerAndLeavesTheSlotAsItWas) {
    HostText host;
    const struct {
        const char* name;
        std::int32_t (*function)(IQRXString*, IQRXString**);
        IQRXString* path;
        std::u16string expected;
    } cases[] = {
        {"URL of WCHAR text", MakeURLPathFromFilePath, host.units16(kUnicodeTypeWCHAR, u"C:\\a b\\c.d"),
         u"file:///C%3A/a%20b/c.d"},
        {"URL of UTF-8 text", MakeURLPathFromFilePath, host.utf8("C:\\a b\\c.d"), u"file:///C%3A/a%20b/c.d"},
        {"name of UTF-16 text", ZAVSplitPath, host.units16(kUnicodeTypeUTF16, u"C:\\a b\\c.d"), u"c"},
    };
    for (const auto& c : cases) {
        // One run first: the host may keep a converted form of the path in its object, which is no leak.
        EXPECT_TRUE(resultText(c.function, c.path) == c.expected);
        const std::uint32_t points = zavtest::alloc::sweep(c.name, [&] {
            IQRXString* slot = sentinel();
            std::int32_t result = S_OK;
            try {
                result = c.function(c.path, &slot);
            } catch (const std::bad_alloc&) {
                zavtest::alloc::disarm();
                EXPECT_EQ(slot, sentinel());
                throw;
            } catch (std::int32_t code) {
                zavtest::alloc::disarm();
                // The host's own code when its allocation failed.
                EXPECT_EQ(zavtest::codeName(code), zavtest::codeName(QRX_E_OUTOFMEMORY));
                EXPECT_EQ(slot, sentinel());
                return;
            }
            zavtest::alloc::disarm();
            ASSERT_EQ(result, S_OK);
            EXPECT_TRUE(wideUnits(slot) == c.expected);
            slot->Release();
        });
        EXPECT_GE(points, 1u) << c.name;
    }
}

TEST(ZAVPathTest, BeforeStartUpBothFunctionsThrowNoString) {
    HostText host;
    const struct {
        const char* name;
        IQRXString* path;
    } cases[] = {
        {"WCHAR path", host.units16(kUnicodeTypeWCHAR, u"C:\\a.b")},
        {"UTF-16 path", host.units16(kUnicodeTypeUTF16, u"C:\\a.b")},
        {"UTF-8 path", host.utf8("C:\\a.b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IQRXString* slot = sentinel();
        EXPECT_THROW_CODE(MakeURLPathFromFilePath(c.path, &slot), ZAV_E_NOSTRING);
        EXPECT_THROW_CODE(ZAVSplitPath(c.path, &slot), ZAV_E_NOSTRING);
        EXPECT_EQ(slot, sentinel());
    }
}

TEST(ZAVPathTest, BeforeStartUpEmptyTextFailsWhereItIsFirstRead) {
    HostText host;
    IQRXString* slot = sentinel();
    // Wide-character text is read in place, so its emptiness is found before a new object is needed.
    EXPECT_EQ(zavtest::codeName(MakeURLPathFromFilePath(host.units16(kUnicodeTypeWCHAR, u""), &slot)),
              zavtest::codeName(E_INVALIDARG));
    // Any other text must first be converted, which needs the string class object.
    EXPECT_THROW_CODE(MakeURLPathFromFilePath(host.utf8(""), &slot), ZAV_E_NOSTRING);
    // The file name is read from a private copy, which needs it too.
    EXPECT_THROW_CODE(ZAVSplitPath(host.units16(kUnicodeTypeWCHAR, u""), &slot), ZAV_E_NOSTRING);
    EXPECT_EQ(zavtest::codeName(ZAVSplitPath(nullptr, &slot)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(MakeURLPathFromFilePath(nullptr, &slot)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(slot, sentinel());
}

TEST_F(ZAVPathStartedTest, HostFailuresAreThrownAndLeaveTheSlotAsItWas) {
    // The path's text cannot be read; the new object cannot be assigned the URL, or the private copy the path.
    HostText host;
    IQRXString* path = host.units16(kUnicodeTypeWCHAR, u"C:\\a.b");
    for (const auto convert : {MakeURLPathFromFilePath, ZAVSplitPath}) {
        SCOPED_TRACE(convert == MakeURLPathFromFilePath ? "URL" : "file name");
        zavtest::expectHostFailuresThrown(convert, path);
    }
}

TEST(ZAVPathTest, EveryFailingHostCallReachesTheCallerAndLeavesNothingBehind) {
    namespace fault = zavtest::fault;
    HostText host(fault::createFactory);
    const zavtest::StringClassSwap swap(host.classObject());
    const struct {
        const char* name;
        std::int32_t (*function)(IQRXString*, IQRXString**);
        IQRXString* path;
    } cases[] = {
        {"URL of WCHAR text", MakeURLPathFromFilePath, host.units16(kUnicodeTypeWCHAR, u"C:\\a b\\c.d")},
        {"URL of UTF-8 text", MakeURLPathFromFilePath, host.utf8("C:\\a b\\c.d")},
        {"name of UTF-16 text", ZAVSplitPath, host.units16(kUnicodeTypeUTF16, u"C:\\a b\\c.d")},
        {"name of UTF-32 text", ZAVSplitPath, host.utf32(U"C:\\a b\\c.d")},
    };
    for (const auto& c : cases) {
        IQRXString* slot = sentinel();
        const std::uint32_t points = fault::sweep(c.name, [&] {
            slot = sentinel();
            try {
                CheckResult(c.function(c.path, &slot));
            } catch (std::int32_t) {
                EXPECT_EQ(slot, sentinel()) << c.name;
                throw;
            }
            fault::disarm();
            slot->Release();
        });
        EXPECT_GE(points, 3u) << c.name;
    }
}

#if defined(_WIN32)
// The one place the two builds differ: only the Windows build has the C runtime's splitting to compare with.
TEST_F(ZAVPathStartedTest, SplitsAsTheWindowsRuntimeDoes) {
    const std::u16string paths[] = {
        u"C:\\Media\\clip 01.mxf",
        u"archive.tar.gz",
        u"take.1.wav",
        u"C:\\dir.old\\readme",
        u".profile",
        u"D:name.ext",
        u"abc",
        u"",
        u"C:\\dir\\",
        u"C:",
        u"C:.",
        u"name.",
        u"..",
        u"dir\\..",
        u"a/b\\c.d",
        u"a\\b/c.d",
        u"C:/x\\y/z.e",
        u"\\\\server\\share\\file.txt",
        u"/usr/local/lib.so.1",
        u"a.b/c",
        u"dir.d\\",
        u"X:Y:z.w",
        u":x",
        u"ab:c.d",
        u"1:two",
        u"D:\\Ünïcode\\é.wav",
        u"\U0001F3AC\\\U0001F3A5.\U0001F4F7",
        u"C:\\" + std::u16string(200, u'd') + u"\\" + std::u16string(40, u'n') + u".e",
        std::u16string(250, u'n') + u".ext",
        std::u16string(259, u'n'),
        std::u16string(255, u'n') + u".e.f",
    };
    HostText host;
    for (const std::u16string& path : paths) {
        SCOPED_TRACE(printable(path));
        ASSERT_LE(path.size(), 259u);
        const std::wstring widePath(path.begin(), path.end());
        wchar_t drive[260];
        wchar_t dir[260];
        wchar_t name[260];
        wchar_t ext[260];
        ASSERT_EQ(_wsplitpath_s(widePath.c_str(), drive, 260, dir, 260, name, 260, ext, 260), 0);
        const std::wstring runtimeName(name);
        EXPECT_EQ(printable(resultText(ZAVSplitPath, host.units16(kUnicodeTypeUTF16, path))),
                  printable(std::u16string(runtimeName.begin(), runtimeName.end())));
    }
}
#endif

} // namespace
