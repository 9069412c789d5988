// SPDX-License-Identifier: Apache-2.0
// ZAVVolumeOddNamesTest: every name that a listing gives is reached again through the volume, names that
// Windows could not hold and bytes that are not UTF-8 included.
#include "ZAVVolumeFixture.h"

#include "ZAVMedia.h"
#include "platform/ZAVFileSystem.h"

#include <algorithm>
#include <memory>

namespace {

using namespace zavvolume;
using UTIL::ZAVVolume;

struct OddName {
    const char* bytes;     ///< the name on disk
    Text16 windows;        ///< the name a listing gives
    const char* urlTail;   ///< how MakeURLPathFromFilePath carries it after the directory's URL (in UTF-8):
                           ///< a mapped character as its own unit, a byte that is not UTF-8 as its escape
    bool windowsCanHoldIt; ///< the Windows build's tree holds only these: it cannot make the others
};

const std::vector<OddName>& oddNames() {
    static const std::vector<OddName> names = {
        {"plain", utf16("plain"), "plain", true},
        {"caf\xC3\xA9 clip", utf16("caf\xC3\xA9 clip"), "caf\xC3\xA9%20clip", true},
        {"take 00001: intro.wav", utf16("take 00001\xEF\x80\xBA intro.wav"),
         "take%2000001\xEF\x80\xBA%20intro.wav", false},
        {"a.", {'a', 0xF02E}, "a\xEF\x80\xAE", false},
        {"b ", {'b', 0xF020}, "b\xEF\x80\xA0", false},
        {"tab\there", {'t', 'a', 'b', 0xF009, 'h', 'e', 'r', 'e'}, "tab\xEF\x80\x89here", false},
        {"q?", {'q', 0xF03F}, "q\xEF\x80\xBF", false},
        {"s*|<>\"",
         {'s', 0xF02A, 0xF07C, 0xF03C, 0xF03E, 0xF022},
         "s\xEF\x80\xAA\xEF\x81\xBC\xEF\x80\xBC\xEF\x80\xBE\xEF\x80\xA2",
         false},
        {"back\\slash",
         {'b', 'a', 'c', 'k', 0xF05C, 's', 'l', 'a', 's', 'h'},
         "back\xEF\x81\x9C"
         "slash",
         false},
        {"caf\xE9", {'c', 'a', 'f', 0xDCE9}, "caf%E9", false},
        {"pua\xEF\x80\xBA", {'p', 'u', 'a', 0xDCEF, 0xDC80, 0xDCBA}, "pua%EF%80%BA", false},
    };
    return names;
}

class ZAVVolumeOddNamesTest : public MediaVolumeFixture {
protected:
    void SetUp() override {
        MediaVolumeFixture::SetUp();
        makeDir("media");
        const bool native = UTIL::fs::currentSystem() == UTIL::fs::System::Posix;
        for (const OddName& name : oddNames()) {
            if (!native && !name.windowsCanHoldIt) {
                continue;
            }
            const stdfs::path directory =
                tree / "media" / (native ? stdfs::path(name.bytes) : stdfs::u8path(name.bytes));
            stdfs::create_directory(directory);
            expected.push_back(&name);
            dates.push_back(static_cast<std::uint32_t>(unixTimeOf(directory)));
        }
        openVolume();
    }

    std::vector<Text16> listing() {
        std::vector<Text16> names;
        IQRXString* pattern = newString(std::string("*"));
        std::uint32_t cookie = 0;
        for (IQRXString* name = volume->GetFirstFile(pattern, cookie); name != nullptr;
             name = volume->GetNextFile(cookie)) {
            UTIL::ZAVString text(name, 1);
            text.ConvertTo(kUnicodeTypeUTF16);
            const unsigned short* units = text.GetUTF16String();
            Text16 unitsText(units, units + std::char_traits<unsigned short>::length(units));
            if (unitsText != utf16(".") && unitsText != utf16("..")) {
                names.push_back(unitsText);
            }
        }
        pattern->Release();
        return names;
    }

    std::string urlOf(const std::string& path) {
        IQRXString* text = newString(path);
        IQRXString* url = nullptr;
        EXPECT_EQ(UTIL::MakeURLPathFromFilePath(text, &url), 0);
        text->Release();
        return take(url);
    }
    std::string urlOf(const Text16& path) {
        IQRXString* text = newString(path);
        IQRXString* url = nullptr;
        EXPECT_EQ(UTIL::MakeURLPathFromFilePath(text, &url), 0);
        text->Release();
        return take(url);
    }

    std::vector<const OddName*> expected;
    std::vector<std::uint32_t> dates; ///< of each expected name, read by the standard library
};

TEST_F(ZAVVolumeOddNamesTest, EveryListedNameIsReachedAgain) {
    std::vector<Text16> listed = listing();
    std::sort(listed.begin(), listed.end()); // which names, not their order
    std::vector<Text16> want;
    for (const OddName* name : expected) {
        want.push_back(name->windows);
    }
    std::sort(want.begin(), want.end());
    ASSERT_EQ(listed, want);

    const std::string directoryUrl = urlOf(take(volume->GetFullPath()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const OddName& name = *expected[i];
        SCOPED_TRACE(name.bytes);
        for (const unsigned short unit : name.windows) {
            EXPECT_FALSE(
                unit < 0x20 ||
                (unit < 0x80 && std::string("\\:*?\"<>|").find(static_cast<char>(unit)) != std::string::npos))
                << "a listed name holds a character Windows refuses: " << unit;
        }
        IQRXString* text = newString(name.windows);
        EXPECT_EQ(volume->DirExists(text), kQRXTrue);
        EXPECT_EQ(volume->GetModificationDate(text), dates[i]);
        EXPECT_NE(dates[i], 0u);

        Text16 full = utf16(take(volume->GetFullPath()));
        full += name.windows;
        EXPECT_EQ(urlOf(full), directoryUrl + name.urlTail);

        EXPECT_EQ(volume->ChangeDir(text), 0);
        IQRXString* here = newString(std::string());
        EXPECT_EQ(volume->DirExists(here), kQRXTrue);
        here->Release();
        EXPECT_EQ(volume->ChangeDir(nullptr), 0);
        text->Release();
    }
    expectNoMessage();
}

} // namespace
