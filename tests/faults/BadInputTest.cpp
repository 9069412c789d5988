// SPDX-License-Identifier: Apache-2.0
// Hostile text at every entry point that takes text: ill-formed UTF-8/16/32, embedded zeros, a megabyte.
#include "HostFixture.h"
#include "TempTree.h"
#include "startup/ZAVGlobals.h"
#include "ZAVLogger.h"
#include "ZAVMedia.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zavtest;
using UTIL::ZAVString;

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::uint32_t kReplacement = 0xFFFD;

template <class Unit>
std::vector<Unit> zeroTerminated(std::vector<Unit> units) {
    units.push_back(0);
    return units;
}

/// The UTF-32 text of `s` as a vector.
std::vector<std::uint32_t> codePoints(const ZAVString& s) {
    const std::uint32_t* text = s.GetUTF32String();
    std::vector<std::uint32_t> out;
    while (text[out.size()] != 0) {
        out.push_back(text[out.size()]);
    }
    return out;
}

std::vector<unsigned short> units16(const unsigned short* text) {
    std::vector<unsigned short> out;
    while (text[out.size()] != 0) {
        out.push_back(text[out.size()]);
    }
    return out;
}

using BadInputTest = StartedLibrary;

TEST_F(BadInputTest, IllFormedRawTextBecomesReplacementCharacters) {
    const struct {
        const char* name;
        std::vector<unsigned char> text;
        std::vector<std::uint32_t> expected;
    } utf8Cases[] = {
        {"stray continuation and invalid byte",
         {'a', 0x80, 'b', 0xFF},
         {'a', kReplacement, 'b', kReplacement}},
        {"truncated sequence", {'a', 0xE2, 0x82}, {'a', kReplacement}},
        {"overlong form", {0xC0, 0xAF}, {kReplacement, kReplacement}},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, {kReplacement, kReplacement, kReplacement}},
        {"above U+10FFFF",
         {0xF4, 0x90, 0x80, 0x80},
         {kReplacement, kReplacement, kReplacement, kReplacement}},
    };
    for (const auto& c : utf8Cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> text = zeroTerminated(c.text);
        ZAVString s(text.data());
        EXPECT_EQ(codePoints(s), c.expected);
        ZAVString appended(text.data());
        appended += text.data();
        std::vector<std::uint32_t> twice = c.expected;
        twice.insert(twice.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(codePoints(appended), twice);
        EXPECT_EQ(s.Compare(text.data(), static_cast<std::uint32_t>(text.size()), 1), 0);
    }

    // UTF-32: surrogates and values above U+10FFFF.
    const std::vector<std::uint32_t> text32 = {'a', 0xD800, 0x110000, 0xFFFFFFFF, 'b', 0};
    const ZAVString s32(text32.data());
    EXPECT_EQ(codePoints(s32),
              (std::vector<std::uint32_t>{'a', kReplacement, kReplacement, kReplacement, 'b'}));

    // UTF-16: an unpaired surrogate stays in a 16-bit object and becomes U+FFFD in UTF-8 and UTF-32.
    const std::vector<unsigned short> text16 = {'a', 0xDC00, 0xD800, 'b', 0};
    const ZAVString s16(text16.data());
    EXPECT_EQ(units16(s16.GetUTF16String()), (std::vector<unsigned short>{'a', 0xDC00, 0xD800, 'b'}));
    EXPECT_EQ(codePoints(s16), (std::vector<std::uint32_t>{'a', kReplacement, kReplacement, 'b'}));
    EXPECT_STREQ(reinterpret_cast<const char*>(s16.GetUTF8String()), "a\xEF\xBF\xBD\xEF\xBF\xBD"
                                                                     "b");

    // Single characters: an ill-formed unit is set as U+FFFD.
    ZAVString one(text32.data());
    unsigned char stray[] = {0xFF};
    one.SetCharacter(0, stray, 1);
    one.SetCharacter(4, std::uint32_t{0xDC00});
    EXPECT_EQ(codePoints(one), (std::vector<std::uint32_t>{kReplacement, kReplacement, kReplacement,
                                                           kReplacement, kReplacement}));
}

TEST_F(BadInputTest, SixteenUnitBlocksAboveU7FFFConvertToUTF8Whole) {
    // Found by fuzz_host_string: blocks of sixteen 16-bit units at or above 0x8000 came out of the UTF-16 to
    // UTF-8 conversion as zero bytes.
    const struct {
        const char* name;
        unsigned short unit;
        const char* utf8;
    } cases[] = {{"Hangul", 0xAC00, "\xEA\xB0\x80"},
                 {"replacement character", 0xFFFD, "\xEF\xBF\xBD"},
                 {"U+8000", 0x8000, "\xE8\x80\x80"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned short> text(33, c.unit);
        text[0] = 'A';
        text.push_back(0);
        const ZAVString s(text.data());
        std::string expected = "A";
        for (int i = 0; i < 32; ++i) {
            expected += c.utf8;
        }
        EXPECT_EQ(reinterpret_cast<const char*>(s.GetUTF8String()), expected);
    }
}

TEST_F(BadInputTest, AnEmbeddedZeroEndsTheText) {
    const unsigned char text8[] = {'a', 'b', 0, 'c', 'd', 0};
    const unsigned short text16[] = {'a', 'b', 0, 'c', 'd', 0};
    const std::uint32_t text32[] = {'a', 'b', 0, 'c', 'd', 0};
    const unsigned char ab[] = "ab";
    ZAVString s;
    s.Assign(kUnicodeTypeUTF8, text8, 6);
    EXPECT_EQ(s == ab, 1);
    EXPECT_EQ(s.GetByteCount(), 3u);
    s.Assign(kUnicodeTypeUTF32, text16, 6);
    EXPECT_EQ(s == ab, 1);
    s.Assign(kUnicodeTypeUTF16, text32, 6);
    EXPECT_EQ(s == ab, 1);
    s.Append(text8, 6);
    EXPECT_EQ(s.GetNumCharacters(), 4u);
    EXPECT_EQ(s.Compare(text16, 6, 1), 1); // "abab" after "ab"
    EXPECT_EQ(ZAVString(text8).GetByteCount(), 3u);
}

TEST_F(BadInputTest, AMegabyteOfTextRoundTripsThroughEveryEncoding) {
    // 'é' is two bytes in UTF-8: a megabyte of them, then U+1F600 (four bytes, a pair in UTF-16).
    std::vector<unsigned char> text8;
    for (std::size_t i = 0; i < kMegabyte / 2; ++i) {
        text8.push_back(0xC3);
        text8.push_back(0xA9);
    }
    const unsigned char emoji[] = {0xF0, 0x9F, 0x98, 0x80, 0};
    text8.insert(text8.end(), emoji, emoji + 4);
    text8.push_back(0);
    ZAVString s(text8.data());
    EXPECT_EQ(s.GetByteCount(), kMegabyte + 5);
    s.ConvertTo(kUnicodeTypeUTF16);
    EXPECT_EQ(s.GetByteCount(), kMegabyte / 2 + 2);
    s.ConvertTo(kUnicodeTypeUTF32);
    EXPECT_EQ(s.GetByteCount(), kMegabyte / 2 + 1);
    s.ToUpper();
    s.ToLower();
    s.ConvertTo(kUnicodeTypeUTF8);
    EXPECT_EQ(std::memcmp(s.GetUTF8String(), text8.data(), text8.size()), 0);
    EXPECT_EQ(s.FindString(emoji, 0) >= 0, true);

    // A megabyte of bytes that are all ill-formed: one U+FFFD each, three bytes each in UTF-8.
    const std::vector<unsigned char> bad = zeroTerminated(std::vector<unsigned char>(kMegabyte, 0xFF));
    const ZAVString replaced(bad.data());
    EXPECT_EQ(replaced.GetByteCount(), 3 * kMegabyte + 1);
    const ZAVString joined = replaced + text8.data();
    EXPECT_EQ(joined.GetByteCount(), 3 * kMegabyte + kMegabyte + 5);
}

TEST_F(BadInputTest, LoggerNamesAndFormatsThatAreIllFormedOrHugeAreWrittenWhole) {
    const std::vector<unsigned short> name16 = {'M', 0xD800, 'x', 0};
    const ZAVString name(name16.data());
    UTIL::ZAVLogger logger(name.InArg());
    const unsigned char badFormat[] = {'b', 'a', 'd', ' ', 0xFF, ' ', '%', 'd', 0};
    logger.Write(kDebugLevelInfo, badFormat, 7);
    const std::string huge(kMegabyte, 'h');
    const unsigned char format[] = "huge %s end";
    logger.Write(kDebugLevelInfo, format, huge.c_str());
    const unsigned short format16[] = {'l', 'o', 'n', 'e', ' ', 0xDC00, 0};
    logger.Write(kDebugLevelInfo, format16);

    const std::string log = logText();
    EXPECT_NE(log.find("M\xEF\xBF\xBDx: bad \xEF\xBF\xBD 7\n"), std::string::npos);
    EXPECT_NE(log.find("M\xEF\xBF\xBDx: huge " + huge + " end\n"), std::string::npos);
    EXPECT_NE(log.find("M\xEF\xBF\xBDx: lone \xEF\xBF\xBD\n"), std::string::npos);
}

TEST_F(BadInputTest, MediaConversionsTakeIllFormedZeroCutAndHugeText) {
    // MobID: a zero inside the 64 digits is the end of a short text; digits after the 64th are ignored.
    std::string digits = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
    UTIL::aafMobID_t mobID{};
    std::string cut = digits;
    cut[10] = '\0';
    EXPECT_EQ(codeName(UTIL::GetMobIDFromString(cut.c_str(), &mobID)), codeName(E_INVALIDARG));
    const std::string long_ = digits + std::string(kMegabyte, 'F');
    EXPECT_EQ(UTIL::GetMobIDFromString(long_.c_str(), &mobID), 0);
    EXPECT_EQ(mobID.material.Data1, 0x10111213u);
    const std::string bad = "\xFF" + digits;
    EXPECT_EQ(codeName(UTIL::GetMobIDFromString(bad.c_str(), &mobID)), codeName(E_INVALIDARG));

    // Time stamp text: an ill-formed byte becomes three bytes of U+FFFD and shifts the fields.
    const unsigned char shifted[] = "\xFF"
                                    "004-05-06 07:08:09";
    UTIL::aafTimeStamp_t stamp{};
    EXPECT_EQ(UTIL::ConvertTimeString(ZAVString(shifted).InArg(), &stamp), 0);
    EXPECT_EQ(stamp.date.year, 0);
    EXPECT_EQ(stamp.date.month, 4);
    EXPECT_EQ(stamp.date.day, 5);
    EXPECT_EQ(stamp.time.hour, 6);
    EXPECT_EQ(stamp.time.minute, 7);
    EXPECT_EQ(stamp.time.second, 8);
    const std::string longTime = "2004-05-06 07:08:09" + std::string(kMegabyte, 'x');
    EXPECT_EQ(UTIL::ConvertTimeString(
                  ZAVString(reinterpret_cast<const unsigned char*>(longTime.c_str())).InArg(), &stamp),
              0);
    EXPECT_EQ(stamp.date.year, 2004);
    EXPECT_EQ(stamp.time.second, 9);

    // URL and file name: an unpaired surrogate is a 16-bit unit like any other; a megabyte path comes back
    // whole.
    const std::vector<unsigned short> lone = {'a', 0xD800, '\\', 'b', 0xDC00, '.', 'x', 0};
    ZAVString url;
    ASSERT_EQ(UTIL::MakeURLPathFromFilePath(ZAVString(lone.data()).InArg(), url.OutArg()), 0);
    const std::vector<unsigned short> expectedURL = {'f', 'i',    'l', 'e', ':',    '/', '/', '/',
                                                     'a', 0xD800, '/', 'b', 0xDC00, '.', 'x'};
    EXPECT_EQ(units16(url.GetWCHARString()), expectedURL);
    ZAVString name;
    ASSERT_EQ(UTIL::ZAVSplitPath(ZAVString(lone.data()).InArg(), name.OutArg()), 0);
    EXPECT_EQ(units16(name.GetWCHARString()), (std::vector<unsigned short>{'b', 0xDC00}));

    std::vector<unsigned short> hugePath;
    for (std::size_t i = 0; i < kMegabyte / 2; ++i) {
        hugePath.push_back(i % 2 == 0 ? 'd' : '\\');
    }
    const std::vector<unsigned short> hugeName(kMegabyte / 2, 'n');
    hugePath.insert(hugePath.end(), hugeName.begin(), hugeName.end());
    const unsigned short extension[] = {'.', 'w', 'a', 'v'};
    hugePath.insert(hugePath.end(), extension, extension + 4);
    hugePath.push_back(0);
    const ZAVString path(hugePath.data());
    ASSERT_EQ(UTIL::MakeURLPathFromFilePath(path.InArg(), url.OutArg()), 0);
    EXPECT_EQ(url.GetByteCount(), 8 + hugePath.size() - 1);
    ASSERT_EQ(UTIL::ZAVSplitPath(path.InArg(), name.OutArg()), 0);
    EXPECT_EQ(units16(name.GetWCHARString()), hugeName);
}

TEST_F(BadInputTest, VolumeEntryPointsTakeIllFormedZeroCutAndHugeNames) {
    TempTree tree;
    tree.makeDirectory("media/clips");
    tree.makeFile("media/notes.txt", "notes");
    const UTIL::fs::Text16 rootText = tree.windowsPath("media");
    const auto string16 = [](const std::vector<unsigned short>& units) {
        IQRXString* string = nullptr;
        ZAVString::CreateString(&string);
        CheckResult(
            string->AssignUTF16(kUnicodeTypeUTF16, units.data(), static_cast<std::uint32_t>(units.size())));
        return ZAVString(string, 1);
    };
    const auto ascii = [](const std::string& text) {
        return std::vector<unsigned short>(text.begin(), text.end());
    };
    const ZAVString root = string16(std::vector<unsigned short>(rootText.begin(), rootText.end()));
    UTIL::ZAVVolume volume(root.InArg());

    // A name whose count runs past an embedded zero ends at the zero: "clips".
    std::vector<unsigned short> cut = ascii("clips");
    cut.push_back(0);
    const std::vector<unsigned short> rest = ascii("xyz");
    cut.insert(cut.end(), rest.begin(), rest.end());
    EXPECT_EQ(codeName(volume.ChangeDir(string16(cut).InArg())), codeName(0));
    EXPECT_EQ(codeName(volume.ChangeDir(nullptr)), codeName(0));

    // Ill-formed text: a UTF-8 name with a stray byte and a UTF-16 name with an unpaired surrogate name no
    // directory; a pattern of them matches nothing.
    const unsigned char bad8[] = {'c', 'l', 0xFF, 'p', 's', 0};
    EXPECT_EQ(codeName(volume.ChangeDir(ZAVString(bad8).InArg())), codeName(ZAV_E_DIRNOTFOUND));
    const std::vector<unsigned short> lone = {'c', 0xD800, 'l', 'i', 'p', 's'};
    EXPECT_EQ(codeName(volume.ChangeDir(string16(lone).InArg())), codeName(ZAV_E_DIRNOTFOUND));
    EXPECT_EQ(volume.DirExists(string16(lone).InArg()), kQRXFalse);
    std::uint32_t cookie = 0;
    EXPECT_EQ(volume.GetFirstFile(string16(lone).InArg(), cookie), nullptr);
    EXPECT_EQ(volume.GetModificationDate(ZAVString(bad8).InArg()), 0u);

    // A megabyte name is no directory, no file and no pattern that matches; nothing is left open.
    const std::vector<unsigned short> huge(kMegabyte, 'n');
    EXPECT_EQ(codeName(volume.ChangeDir(string16(huge).InArg())), codeName(ZAV_E_DIRNOTFOUND));
    EXPECT_EQ(volume.DirExists(string16(huge).InArg()), kQRXFalse);
    EXPECT_EQ(volume.GetFirstFile(string16(huge).InArg(), cookie), nullptr);
    EXPECT_EQ(volume.GetModificationDate(string16(huge).InArg()), 0u);

    // A megabyte root below the tree is rooted: it is set, and its full path is the root and a separator.
    std::vector<unsigned short> hugeRoot(rootText.begin(), rootText.end());
    hugeRoot.push_back('\\');
    hugeRoot.insert(hugeRoot.end(), huge.begin(), huge.end());
    volume.SetRoot(string16(hugeRoot).InArg());
    ZAVString full(volume.GetFullPath(), 1);
    EXPECT_EQ(full.GetNumCharacters(), hugeRoot.size() + 1);
    const ZAVString star = string16(ascii("*"));
    EXPECT_EQ(volume.GetFirstFile(star.InArg(), cookie), nullptr);

    // Back on the tree, everything still works.
    volume.SetRoot(root.InArg());
    EXPECT_EQ(codeName(volume.ChangeDir(string16(ascii("clips")).InArg())), codeName(0));
}

TEST(BadInputStartupTest, ALogDirectoryThatIsIllFormedOrHugeFailsTheStartUpCleanly) {
    const std::uint32_t before = QRXHostLiveObjectCount();
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
    const std::string base = freshTestDirectory();
    const std::string directories[] = {base + "/missing\xFF\xFE", base + "/" + std::string(kMegabyte, 'd')};
    for (const std::string& each : directories) {
        SCOPED_TRACE(each.size());
        std::string directory = each;
        // The sink cannot open a file in a directory that does not exist: the start-up gives its code.
        const std::int32_t result = ZAVInitialize(factory, reinterpret_cast<unsigned char*>(&directory[0]));
        EXPECT_LT(result, 0) << codeName(result);
        EXPECT_EQ(gpStringFactory, nullptr);
        EXPECT_EQ(gpLogger, nullptr);
    }
    factory->Release();
    EXPECT_EQ(QRXHostLiveObjectCount(), before);
}

} // namespace
