// SPDX-License-Identifier: Apache-2.0
// ZAVVolume under host failures: every member with each of its host calls failing in turn, on a real tree.
#include "FaultHost.h"
#include "HostFixture.h"
#include "OperationName.h"
#include "TempTree.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"
#include "platform/ZAVFileSystem.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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

/// A new host string (through the fault host) holding 16-bit `text`, made with injection off.
IQRXString* hostString(const UTIL::fs::Text16& text) {
    fault::disarm();
    IQRXString* string = nullptr;
    ZAVString::CreateString(&string);
    CheckResult(
        string->AssignUTF16(kUnicodeTypeUTF16, text.c_str(), static_cast<std::uint32_t>(text.size())));
    return string;
}
IQRXString* hostString(const char* ascii) {
    UTIL::fs::Text16 text;
    for (const char* p = ascii; *p != 0; ++p) {
        text.push_back(static_cast<unsigned char>(*p));
    }
    return hostString(text);
}

/// Throws kStatedFailure for a null result; releases a string result.
void take(IQRXString* string) {
    if (string == nullptr) {
        throw kStatedFailure;
    }
    string->Release();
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

    IQRXComponentFactory* _factory = nullptr;
    std::unique_ptr<TempTree> _tree;
};

/// A constructor swept on a root text made from the tree.
struct ConstructionCase {
    const char* name;
    std::function<UTIL::fs::Text16(const TempTree&)> root;
};

/// GoogleTest shows a case by its label (in the test listing and with a failure).
void PrintTo(const ConstructionCase& c, std::ostream* os) {
    *os << c.name;
}

const ConstructionCase kConstructions[] = {
    {"ZAVVolume(IQRXString*)", [](const TempTree& tree) { return tree.windowsPath("media"); }},
    {"ZAVVolume(IQRXString*) with parent markers",
     [](const TempTree&) {
         UTIL::fs::Text16 text;
         for (const char* p = "..\\..\\media"; *p != 0; ++p) {
             text.push_back(static_cast<unsigned char>(*p));
         }
         return text;
     }},
};

class Construction : public FaultInjectionVolumeTest, public testing::WithParamInterface<ConstructionCase> {};
TEST_P(Construction, ReportsEveryHostFailureAndLeaksNothing) {
    const ConstructionCase& c = GetParam();
    const UTIL::fs::Text16 rootText = c.root(*_tree);
    const std::size_t descriptors = openDescriptors();
    fault::sweep(c.name,
                 [&] {
                     ZAVString root(hostString(rootText), 1);
                     fault::rearm();
                     ZAVVolume volume(root.InArg());
                 },
                 {{"LogV"}});
    EXPECT_EQ(openDescriptors(), descriptors);
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionVolume, Construction, testing::ValuesIn(kConstructions),
                         OperationName());

/// One member swept on a volume on the tree's media directory, made (without injection) for each step;
/// `stated` lists the codes besides the injected one that the member may give.
struct MemberCase {
    const char* name;
    std::function<void(const TempTree&, ZAVVolume&)> member;
    std::vector<std::int32_t> stated = {};
};

/// GoogleTest shows a case by its label (in the test listing and with a failure).
void PrintTo(const MemberCase& c, std::ostream* os) {
    *os << c.name;
}

/// Sweeps the member; the volume's own log writes are not looked at. No descriptor stays open once the
/// volume is gone.
class MemberTest : public FaultInjectionVolumeTest, public testing::WithParamInterface<MemberCase> {
protected:
    void sweepMember() {
        const MemberCase& c = GetParam();
        const TempTree& tree = *_tree;
        const std::size_t descriptors = openDescriptors();
        fault::sweep(c.name,
                     [&] {
                         ZAVString root(hostString(tree.windowsPath("media")), 1);
                         ZAVVolume volume(root.InArg());
                         fault::rearm();
                         c.member(tree, volume);
                     },
                     {{"LogV"}, false, {}, c.stated});
        EXPECT_EQ(openDescriptors(), descriptors) << c.name << " left a search or file open";
    }
};

const MemberCase kRootMembers[] = {
    {"SetRoot",
     [](const TempTree& tree, ZAVVolume& volume) {
         fault::disarm();
         ZAVString root(hostString(tree.windowsPath("media/clips")), 1);
         fault::rearm();
         volume.SetRoot(root.InArg());
     }},
    {"GetRoot", [](const TempTree&, ZAVVolume& volume) { take(volume.GetRoot()); }},
    {"GetVolumeSerialNumber",
     [](const TempTree&, ZAVVolume& volume) { (void)volume.GetVolumeSerialNumber(); }},
    {"GetVolumeType", [](const TempTree&, ZAVVolume& volume) { (void)volume.GetVolumeType(); }},
    {"GetPathSeparator", [](const TempTree&, ZAVVolume& volume) { take(volume.GetPathSeparator()); }},
    {"GetVolumeLabel",
     [](const TempTree&, ZAVVolume& volume) {
         IQRXString* label = volume.GetVolumeLabel();
         if (label != nullptr) {
             label->Release();
         }
     }},
    {"operator=",
     [](const TempTree&, ZAVVolume& volume) {
         fault::disarm();
         ZAVVolume other;
         ZAVString clips(hostString("clips"), 1);
         CheckResult(volume.ChangeDir(clips.InArg()));
         fault::rearm();
         other = volume;
     }},
};

class RootMembers : public MemberTest {};
TEST_P(RootMembers, ReportEveryHostFailureAndLeakNothing) {
    sweepMember();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionVolume, RootMembers, testing::ValuesIn(kRootMembers), OperationName());

/// ChangeDir to `name`, made before the count starts.
std::function<void(const TempTree&, ZAVVolume&)> changeDir(const char* name) {
    return [name](const TempTree&, ZAVVolume& volume) {
        fault::disarm();
        ZAVString dir(hostString(name), 1);
        fault::rearm();
        CheckResult(volume.ChangeDir(dir.InArg()));
    };
}

const MemberCase kDirectoryMembers[] = {
    {"ChangeDir(name)", changeDir("clips"), {ZAV_E_DIRNOTFOUND, E_POINTER}},
    {"ChangeDir(two levels)", changeDir("clips\\reel1"), {ZAV_E_DIRNOTFOUND, E_POINTER}},
    {"ChangeDir(..)",
     [](const TempTree&, ZAVVolume& volume) {
         fault::disarm();
         ZAVString clips(hostString("clips"), 1);
         ZAVString up(hostString(".."), 1);
         CheckResult(volume.ChangeDir(clips.InArg()));
         fault::rearm();
         CheckResult(volume.ChangeDir(up.InArg()));
     },
     {ZAV_E_DIRNOTFOUND, E_POINTER}},
    {"ChangeDir(null)", [](const TempTree&, ZAVVolume& volume) { CheckResult(volume.ChangeDir(nullptr)); }},
    {"GetFullPath",
     [](const TempTree&, ZAVVolume& volume) { take(volume.GetFullPath()); },
     {kStatedFailure, E_POINTER}},
    {"DirExists",
     [](const TempTree&, ZAVVolume& volume) {
         fault::disarm();
         ZAVString clips(hostString("clips"), 1);
         fault::rearm();
         if (volume.DirExists(clips.InArg()) != kQRXTrue) {
             throw kStatedFailure;
         }
     },
     {kStatedFailure, E_POINTER}},
};

class DirectoryMembers : public MemberTest {};
TEST_P(DirectoryMembers, ReportEveryHostFailureOrTheirStatedResult) {
    sweepMember();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionVolume, DirectoryMembers, testing::ValuesIn(kDirectoryMembers),
                         OperationName());

const MemberCase kEnumerationAndDates[] = {
    {"GetFirstFile and GetNextFile",
     [](const TempTree&, ZAVVolume& volume) {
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
         // ".", "..", "clips" and "notes.txt": fewer means a failure was answered by ending the listing.
         if (names != 4) {
             throw kStatedFailure;
         }
     },
     {kStatedFailure, E_POINTER}},
    {"GetModificationDate",
     [](const TempTree&, ZAVVolume& volume) {
         fault::disarm();
         ZAVString file(hostString("notes.txt"), 1);
         fault::rearm();
         if (volume.GetModificationDate(file.InArg()) == 0) {
             throw kStatedFailure;
         }
     },
     {kStatedFailure, E_POINTER}},
};

class EnumerationAndDates : public MemberTest {};
TEST_P(EnumerationAndDates, ReportEveryHostFailureOrTheirStatedResult) {
    sweepMember();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionVolume, EnumerationAndDates, testing::ValuesIn(kEnumerationAndDates),
                         OperationName());

/// An operation swept with the creation calls succeeding without an object, given the tree.
struct ObjectlessCase {
    const char* name;
    std::function<void(const TempTree&)> operation;
};

/// GoogleTest shows a case by its label (in the test listing and with a failure).
void PrintTo(const ObjectlessCase& c, std::ostream* os) {
    *os << c.name;
}

const ObjectlessCase kObjectlessCreations[] = {
    {"ZAVVolume(IQRXString*)",
     [](const TempTree& tree) {
         ZAVString root(hostString(tree.windowsPath("media")), 1);
         fault::rearm();
         ZAVVolume volume(root.InArg());
     }},
    {"GetFirstFile and GetNextFile",
     [](const TempTree& tree) {
         ZAVString root(hostString(tree.windowsPath("media")), 1);
         ZAVString pattern(hostString("*"), 1);
         ZAVVolume volume(root.InArg());
         fault::rearm();
         std::uint32_t cookie = 0;
         for (IQRXString* name = volume.GetFirstFile(pattern.InArg(), cookie); name != nullptr;
              name = volume.GetNextFile(cookie)) {
             name->Release();
         }
     }},
};

// A creation call that reports success without an object: the volume answers E_POINTER or another failure,
// never a call through null.
class ObjectlessCreations : public FaultInjectionVolumeTest,
                            public testing::WithParamInterface<ObjectlessCase> {};
TEST_P(ObjectlessCreations, NeverCrashAndLeakNothing) {
    const TempTree& tree = *_tree;
    fault::sweep(GetParam().name, [&] { GetParam().operation(tree); }, {{"LogV"}, true, {}, {}});
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionVolume, ObjectlessCreations, testing::ValuesIn(kObjectlessCreations),
                         OperationName());

} // namespace
