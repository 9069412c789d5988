// ZAVVolume under host failures: every member with each of its host calls failing in turn, on a real tree.
#include "FaultHost.h"
#include "HostFixture.h"
#include "TempTree.h"
#include "startup/ZAVGlobals.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"
#include "platform/ZAVFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace zavtest;
using UTIL::ZAVString;
using UTIL::ZAVVolume;

/// What a member gives, instead of throwing, for a failure that it reports by its result (null, 0, false).
/// Members that build the full path throw E_POINTER when it cannot be formed (the root's text unreadable).
constexpr std::int32_t kStatedFailure = static_cast<std::int32_t>(0x8FA17002u);

/// The open file descriptors of the process on POSIX (searches and files left open show here); 0 on Windows.
std::size_t openDescriptors() {
    if (UTIL::fs::currentSystem() != UTIL::fs::System::Posix) {
        return 0;
    }
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
         it != std::filesystem::directory_iterator(); ++it) {
        ++count;
    }
    return count;
}

/// The library started on the fault host (its string class object and sink are wrapped), and a tree:
/// media/clips/reel1, media/notes.txt, media/clips/take.wav.
class FaultInjectionVolumeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fault::createFactory(&_factory), 0);
        std::string directory = freshTestDirectory("logs");
        ASSERT_EQ(ZAVInitialize(_factory, reinterpret_cast<unsigned char*>(&directory[0])), 0);
        _tree = std::make_unique<TempTree>();
        _tree->makeDirectory("media/clips/reel1");
        _tree->makeFile("media/notes.txt", "notes");
        _tree->makeFile("media/clips/take.wav", "take");
    }
    void TearDown() override {
        _tree.reset();
        fault::disarm();
        ZAVTerminate();
        if (_factory != nullptr) {
            _factory->Release();
        }
        EXPECT_EQ(fault::liveObjects(), 0u);
    }

    /// A new host string (through the fault host) holding 16-bit `text`, made with injection off.
    static IQRXString* hostString(const UTIL::fs::Text16& text) {
        fault::disarm();
        IQRXString* string = nullptr;
        ZAVString::CreateString(&string);
        CheckResult(
            string->AssignUTF16(kUnicodeTypeUTF16, text.c_str(), static_cast<std::uint32_t>(text.size())));
        return string;
    }
    static IQRXString* hostString(const char* ascii) {
        UTIL::fs::Text16 text;
        for (const char* p = ascii; *p != 0; ++p) {
            text.push_back(static_cast<unsigned char>(*p));
        }
        return hostString(text);
    }

    /// Sweeps `member` on a volume on the tree's media directory made (without injection) for each step;
    /// the volume's own log writes are not looked at, and `stated` lists the codes besides the injected one
    /// that the member may give. No descriptor stays open once the volume is gone.
    void sweepMember(const std::string& name, std::function<void(ZAVVolume&)> member,
                     std::initializer_list<std::int32_t> stated = {}) {
        const std::size_t descriptors = openDescriptors();
        fault::sweep(name,
                     [&] {
                         ZAVString root(hostString(_tree->windowsPath("media")), 1);
                         ZAVVolume volume(root.InArg());
                         fault::rearm();
                         member(volume);
                     },
                     {{"LogV"}, false, {}, stated});
        EXPECT_EQ(openDescriptors(), descriptors) << name << " left a search or file open";
    }

    /// Throws kStatedFailure for a null result; releases a string result.
    static void take(IQRXString* string) {
        if (string == nullptr) {
            throw kStatedFailure;
        }
        string->Release();
    }

    IQRXComponentFactory* _factory = nullptr;
    std::unique_ptr<TempTree> _tree;
};

TEST_F(FaultInjectionVolumeTest, ConstructionAndRootReportEveryHostFailureAndLeakNothing) {
    const std::size_t descriptors = openDescriptors();
    fault::sweep("ZAVVolume(IQRXString*)",
                 [&] {
                     ZAVString root(hostString(_tree->windowsPath("media")), 1);
                     fault::rearm();
                     ZAVVolume volume(root.InArg());
                 },
                 {{"LogV"}});
    fault::sweep("ZAVVolume(IQRXString*) with parent markers",
                 [&] {
                     ZAVString root(hostString("..\\..\\media"), 1);
                     fault::rearm();
                     ZAVVolume volume(root.InArg());
                 },
                 {{"LogV"}});
    EXPECT_EQ(openDescriptors(), descriptors);
    sweepMember("SetRoot", [this](ZAVVolume& volume) {
        fault::disarm();
        ZAVString root(hostString(_tree->windowsPath("media/clips")), 1);
        fault::rearm();
        volume.SetRoot(root.InArg());
    });
    sweepMember("GetRoot", [](ZAVVolume& volume) { take(volume.GetRoot()); });
    sweepMember("GetVolumeSerialNumber", [](ZAVVolume& volume) { (void)volume.GetVolumeSerialNumber(); });
    sweepMember("GetVolumeType", [](ZAVVolume& volume) { (void)volume.GetVolumeType(); });
    sweepMember("GetPathSeparator", [](ZAVVolume& volume) { take(volume.GetPathSeparator()); });
    sweepMember("GetVolumeLabel", [](ZAVVolume& volume) {
        IQRXString* label = volume.GetVolumeLabel();
        if (label != nullptr) {
            label->Release();
        }
    });
    sweepMember("operator=", [](ZAVVolume& volume) {
        fault::disarm();
        ZAVVolume other;
        ZAVString clips(hostString("clips"), 1);
        CheckResult(volume.ChangeDir(clips.InArg()));
        fault::rearm();
        other = volume;
    });
}

TEST_F(FaultInjectionVolumeTest, DirectoryMembersReportEveryHostFailureOrTheirStatedResult) {
    const auto changeDir = [this](const char* name) {
        return [this, name](ZAVVolume& volume) {
            fault::disarm();
            ZAVString dir(hostString(name), 1);
            fault::rearm();
            CheckResult(volume.ChangeDir(dir.InArg()));
        };
    };
    sweepMember("ChangeDir(name)", changeDir("clips"), {ZAV_E_DIRNOTFOUND, E_POINTER});
    sweepMember("ChangeDir(two levels)", changeDir("clips\\reel1"), {ZAV_E_DIRNOTFOUND, E_POINTER});
    sweepMember("ChangeDir(..)",
                [this](ZAVVolume& volume) {
                    fault::disarm();
                    ZAVString clips(hostString("clips"), 1);
                    ZAVString up(hostString(".."), 1);
                    CheckResult(volume.ChangeDir(clips.InArg()));
                    fault::rearm();
                    CheckResult(volume.ChangeDir(up.InArg()));
                },
                {ZAV_E_DIRNOTFOUND, E_POINTER});
    sweepMember("ChangeDir(null)", [](ZAVVolume& volume) { CheckResult(volume.ChangeDir(nullptr)); });
    sweepMember("GetFullPath", [](ZAVVolume& volume) { take(volume.GetFullPath()); },
                {kStatedFailure, E_POINTER});
    sweepMember("DirExists",
                [this](ZAVVolume& volume) {
                    fault::disarm();
                    ZAVString clips(hostString("clips"), 1);
                    fault::rearm();
                    if (volume.DirExists(clips.InArg()) != kQRXTrue) {
                        throw kStatedFailure;
                    }
                },
                {kStatedFailure, E_POINTER});
}

TEST_F(FaultInjectionVolumeTest, EnumerationAndDatesReportEveryHostFailureOrTheirStatedResult) {
    sweepMember("GetFirstFile and GetNextFile",
                [this](ZAVVolume& volume) {
                    fault::disarm();
                    ZAVString pattern(hostString("*"), 1);
                    fault::rearm();
                    std::uint32_t cookie = 0;
                    IQRXString* name = volume.GetFirstFile(pattern.InArg(), cookie);
                    int names = 0;
                    while (name != nullptr) {
                        ++names;
                        name->Release();
                        name = volume.GetNextFile(cookie);
                    }
                    // ".", "..", "clips" and "notes.txt": fewer means a failure was answered by ending the
                    // listing.
                    if (names != 4) {
                        throw kStatedFailure;
                    }
                },
                {kStatedFailure, E_POINTER});
    sweepMember("GetModificationDate",
                [this](ZAVVolume& volume) {
                    fault::disarm();
                    ZAVString file(hostString("notes.txt"), 1);
                    fault::rearm();
                    if (volume.GetModificationDate(file.InArg()) == 0) {
                        throw kStatedFailure;
                    }
                },
                {kStatedFailure, E_POINTER});
}

} // namespace

namespace {

// A creation call that reports success without an object: the volume answers E_POINTER or another failure,
// never a call through null.
TEST_F(FaultInjectionVolumeTest, CreationsWithoutAnObjectNeverCrashAndLeakNothing) {
    const fault::Outcome objectless{{"LogV"}, true, {}, {}};
    fault::sweep(
        "ZAVVolume(IQRXString*), object-less creations",
        [&] {
            ZAVString root(hostString(_tree->windowsPath("media")), 1);
            fault::rearm();
            ZAVVolume volume(root.InArg());
        },
        objectless);
    fault::sweep(
        "GetFirstFile and GetNextFile, object-less creations",
        [&] {
            ZAVString root(hostString(_tree->windowsPath("media")), 1);
            ZAVString pattern(hostString("*"), 1);
            ZAVVolume volume(root.InArg());
            fault::rearm();
            std::uint32_t cookie = 0;
            for (IQRXString* name = volume.GetFirstFile(pattern.InArg(), cookie); name != nullptr;
                 name = volume.GetNextFile(cookie)) {
                name->Release();
            }
        },
        objectless);
}

} // namespace
