// SPDX-License-Identifier: Apache-2.0
// Allocation failure: the global operator new of this program fails at the N-th allocation of an operation.
#include "FailingAllocator.h"
#include "HostFixture.h"
#include "OperationName.h"
#include "TempTree.h"
#include "ZAVLogger.h"
#include "ZAVMedia.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVolume.h"
#include "startup/ZAVGlobals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace zavtest;
using UTIL::ZAVString;

/// The host's own code for an exhausted allocation, passed through unchanged by the library.
constexpr std::int32_t kHostOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);

std::uint32_t gStep = 0;
bool gSawRearm = false; // whether the running sweep's operation has a setup of its own
std::uint32_t gOperations = 0;
std::uint32_t gPoints = 0;

/// Restarts the allocation count of the running step after an operation's own setup.
void rearm() {
    gSawRearm = true;
    alloc::arm(gStep);
}

void disarm() {
    alloc::disarm();
}

/// What an operation may report for an exhausted allocation besides std::bad_alloc, E_OUTOFMEMORY and the
/// host's out-of-memory code.
struct Accept {
    std::vector<std::int32_t> codes = {};
    bool success = false; ///< the operation may absorb the failure (a log line the sink could not write)
};

/// Runs `operation` with its 1st, 2nd ... allocation failing until a run makes no failed allocation. Each
/// run: no crash, std::bad_alloc or an accepted code, the host objects and heap blocks back to their count.
void sweep(const std::string& name, const std::function<void()>& operation, const Accept& accept = {}) {
    const std::uint32_t hostBefore = QRXHostLiveObjectCount();
    std::uint32_t points = 0;
    // A first run without a failure tells whether the operation has a setup (it calls rearm()), which then
    // runs with every allocation granted.
    gStep = 0;
    gSawRearm = false;
    try {
        operation();
    } catch (...) {
        ADD_FAILURE() << name << " fails without a failed allocation";
    }
    disarm();
    const bool hasSetup = gSawRearm;
    for (std::uint32_t n = 1; n < 100000; ++n) {
        SCOPED_TRACE(name + ", failing allocation " + std::to_string(n));
        const bool failedBefore = testing::Test::HasFailure();
        const std::int64_t liveBefore = alloc::liveBlocks();
        gStep = n;
        std::int32_t code = 0;
        bool badAlloc = false;
        bool other = false;
        if (hasSetup) {
            // The operation arms the failure where its setup ends (rearm()); until then nothing fails.
            alloc::arm(0);
            disarm();
        } else {
            rearm();
        }
        try {
            operation();
        } catch (std::int32_t thrown) {
            code = thrown;
        } catch (const std::bad_alloc&) {
            badAlloc = true;
        } catch (...) {
            other = true;
        }
        disarm();
        gStep = 0;
        const bool failed = alloc::failed();
        EXPECT_FALSE(other) << "an exception other than std::bad_alloc or a result code escaped";
        EXPECT_EQ(QRXHostLiveObjectCount(), hostBefore) << "host objects leaked";
        EXPECT_EQ(alloc::liveBlocks(), liveBefore) << "heap blocks leaked";
        if (!failed) {
            EXPECT_EQ(code, 0) << "failed without a failed allocation";
            EXPECT_FALSE(badAlloc);
            break;
        }
        ++points;
        bool accepted =
            badAlloc || code == E_OUTOFMEMORY || code == kHostOutOfMemory || (accept.success && code == 0);
        for (std::int32_t each : accept.codes) {
            accepted = accepted || code == each;
        }
        EXPECT_TRUE(accepted) << "reported " << codeName(code) << " for an exhausted allocation";
        if (!failedBefore && testing::Test::HasFailure()) {
            break; // one report per sweep is enough
        }
    }
    ++gOperations;
    gPoints += points;
    std::printf("[ SWEPT    ] %s: %u allocation failure points\n", name.c_str(), points);
}

class SweepTotals : public testing::Environment {
public:
    void TearDown() override {
        if (gOperations != 0) {
            std::printf("[ SWEPT    ] %u operations, %u allocation failure points\n", gOperations, gPoints);
        }
    }
};
const testing::Environment* const kSweepTotals = testing::AddGlobalTestEnvironment(new SweepTotals());

const unsigned char kText8[] = {'a', 'b', 'c', 0xC3, 0xA9, 0};
const unsigned short kText16[] = {'a', 'b', 'c', 0xE9, 0};
const std::uint32_t kText32[] = {'a', 'b', 'c', 0x1F600, 0};

/// One swept operation: its label, the operation (it calls rearm() where a setup of its own ends) and what
/// it may report besides the allocation failure.
struct Case {
    const char* name;
    std::function<void()> operation;
    Accept accept = {};
};

/// GoogleTest shows a case by its label (in the test listing and with a failure).
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

/// Each operation of a table is a test of its own on a started library.
class FaultInjectionAllocTest : public StartedLibrary, public testing::WithParamInterface<Case> {
protected:
    void sweepCase() { sweep(GetParam().name, GetParam().operation, GetParam().accept); }
};

/// `member` run on a string holding kText8, made before the count starts.
std::function<void()> onText(std::function<void(ZAVString&)> member) {
    return [member] {
        ZAVString s(kText8);
        rearm();
        member(s);
    };
}

const Case kStringOperations[] = {
    {"ZAVString(const unsigned char*)", [] { ZAVString s(kText8); }},
    {"ZAVString(const unsigned short*)", [] { ZAVString s(kText16); }},
    {"ZAVString(const std::uint32_t*)", [] { ZAVString s(kText32); }},
    {"ZAVString(const ZAVString&)", onText([](ZAVString& s) { ZAVString copy(s); })},
    {"ZAVString(type, IQRXString*)",
     onText([](ZAVString& s) { ZAVString view(kUnicodeTypeUTF32, s.InArg()); })},
    {"Assign(UTF-16)", onText([](ZAVString& s) { s.Assign(kUnicodeTypeUTF16, kText16, 5); })},
    {"ConvertTo(UTF-16)", onText([](ZAVString& s) { s.ConvertTo(kUnicodeTypeUTF16); })},
    {"ToUpper", onText([](ZAVString& s) { s.ToUpper(); })},
    {"GetUTF32String", onText([](ZAVString& s) { s.GetUTF32String(); })},
    {"Compare(IgnoreCase)", onText([](ZAVString& s) { s.Compare(kText16, 5, 0); })},
    {"FindString(UTF-32)", onText([](ZAVString& s) { s.FindString(kText32, 0); })},
    {"operator+=(const std::uint32_t*)", onText([](ZAVString& s) { s += kText32; })},
    {"operator+(ZAVString, const unsigned short*)", onText([](ZAVString& s) { ZAVString j = s + kText16; })},
    {"operator==(const ZAVString&)", onText([](ZAVString& s) { (void)(s == s); })},
    {"CreateString",
     [] {
         IQRXString* string = nullptr;
         ZAVString::CreateString(&string);
         ZAVString owner(string, 1);
     }},
    {"Assign(UTF-8)", onText([](ZAVString& s) { s.Assign(kUnicodeTypeUTF32, kText8, 6); })},
    {"Assign(UTF-32)", onText([](ZAVString& s) { s.Assign(kUnicodeTypeUTF16, kText32, 5); })},
    {"Assign(IQRXString*)", onText([](ZAVString& s) {
         disarm();
         const ZAVString source(kText32);
         rearm();
         s.Assign(kUnicodeTypeUTF16, source.InArg());
     })},
    {"operator=(const unsigned char*)", onText([](ZAVString& s) { s = kText8; })},
    {"operator=(const unsigned short*)", onText([](ZAVString& s) { s = kText16; })},
    {"operator=(const std::uint32_t*)", onText([](ZAVString& s) { s = kText32; })},
    {"operator=(IQRXString*)", onText([](ZAVString& s) {
         disarm();
         const ZAVString source(kText16);
         rearm();
         s = source.InArg();
     })},
    {"operator=(const ZAVString&)", onText([](ZAVString& s) {
         disarm();
         const ZAVString source(kText32);
         rearm();
         s = source;
     })},
    {"ConvertTo(UTF-32)", onText([](ZAVString& s) { s.ConvertTo(kUnicodeTypeUTF32); })},
    {"ToLower", onText([](ZAVString& s) { s.ToLower(); })},
    {"GetUTF8String", onText([](ZAVString& s) { s.GetUTF8String(); })},
    {"GetUTF16String", onText([](ZAVString& s) { s.GetUTF16String(); })},
    {"GetWCHARString", onText([](ZAVString& s) { s.GetWCHARString(); })},
    {"GetCharacter(UTF-16)", onText([](ZAVString& s) {
         unsigned short buffer[3] = {};
         std::uint32_t count = 3;
         s.GetCharacter(3, buffer, &count);
     })},
    {"SetCharacter(UTF-8)", onText([](ZAVString& s) {
         unsigned char buffer[] = {0xC3, 0xBC};
         s.SetCharacter(0, buffer, 2);
     })},
    {"SetCharacter(UTF-32)", onText([](ZAVString& s) { s.SetCharacter(0, std::uint32_t{0x1F600}); })},
    {"Append(UTF-16)", onText([](ZAVString& s) { s.Append(kText16, 5); })},
    {"Append(IQRXString*)", onText([](ZAVString& s) {
         disarm();
         const ZAVString source(kText32);
         rearm();
         s.Append(source.InArg());
     })},
    {"operator+=(const ZAVString&)", onText([](ZAVString& s) {
         disarm();
         const ZAVString source(kText16);
         rearm();
         s += source;
     })},
    {"Compare(UTF-32, IgnoreCase)", onText([](ZAVString& s) { s.Compare(kText32, 5, 0); })},
    {"Compare(IQRXString*)", onText([](ZAVString& s) {
         disarm();
         const ZAVString other(kText32);
         rearm();
         s.Compare(other.InArg(), 0);
     })},
    {"FindString(UTF-16)", onText([](ZAVString& s) { s.FindString(kText16, 0); })},
    {"FindStringReverse(UTF-32)", onText([](ZAVString& s) { s.FindStringReverse(kText32, 4); })},
    {"operator<(const unsigned short*)", onText([](ZAVString& s) { (void)(s < kText16); })},
    {"operator!=(const std::uint32_t*)", onText([](ZAVString& s) { (void)(s != kText32); })},
    {"operator+(const std::uint32_t*, ZAVString)", onText([](ZAVString& s) { ZAVString j = kText32 + s; })},
    {"operator+(ZAVString, ZAVString)", onText([](ZAVString& s) { ZAVString j = s + s; })},
};

class StringOperations : public FaultInjectionAllocTest {};
TEST_P(StringOperations, GiveTheAllocationFailureAndLeakNothing) {
    sweepCase();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionAlloc, StringOperations, testing::ValuesIn(kStringOperations),
                         OperationName());

const unsigned char kTime[] = "2004-05-06 07:08:09";
const unsigned short kPath[] = {'C', ':', '\\', 'd', 'i', 'r', '\\', 'a', ' ', 'b', '.', 'w', 'a', 'v', 0};

/// A path function run on kPath, its result released.
std::function<void()> onPath(std::int32_t (*function)(IQRXString*, IQRXString**)) {
    return [function] {
        ZAVString path(kPath);
        IQRXString* result = nullptr;
        rearm();
        CheckResult(function(path.InArg(), &result));
        ZAVString owner(result, 1);
    };
}

const Case kMediaConversions[] = {
    // ConvertTimeString turns every exception other than a result code into E_UNEXPECTED.
    {"ConvertTimeString",
     [] {
         ZAVString text(kTime);
         text.ConvertTo(kUnicodeTypeUTF16);
         UTIL::aafTimeStamp_t stamp{};
         rearm();
         CheckResult(UTIL::ConvertTimeString(text.InArg(), &stamp));
     },
     Accept{{E_UNEXPECTED}}},
    {"MakeURLPathFromFilePath", onPath(UTIL::MakeURLPathFromFilePath)},
    {"ZAVSplitPath", onPath(UTIL::ZAVSplitPath)},
};

class MediaConversions : public FaultInjectionAllocTest {};
TEST_P(MediaConversions, GiveTheAllocationFailureAndLeakNothing) {
    sweepCase();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionAlloc, MediaConversions, testing::ValuesIn(kMediaConversions),
                         OperationName());

const unsigned char kName[] = "Codec";
const unsigned char kFormat8[] = "value %d, %s";
const unsigned short kFormat16[] = {'v', 'a', 'l', 'u', 'e', ' ', '%', 'd', 0};
const std::uint32_t kFormat32[] = {'v', 'a', 'l', 'u', 'e', ' ', '%', 'd', 0};

/// `member` run on a logger named "Codec" (from UTF-16), made before the count starts.
std::function<void()> named(std::function<void(UTIL::ZAVLogger&)> member) {
    return [member] {
        ZAVString name(kName);
        name.ConvertTo(kUnicodeTypeUTF16);
        UTIL::ZAVLogger logger(name.InArg());
        rearm();
        member(logger);
    };
}

// A message the sink cannot format for want of memory is lost, and the write still returns.
const Accept kWritten{{}, true};

const Case kLoggerMembers[] = {
    {"ZAVLogger(IQRXString*)",
     [] {
         ZAVString name(kName);
         name.ConvertTo(kUnicodeTypeUTF16);
         rearm();
         UTIL::ZAVLogger logger(name.InArg());
     }},
    {"ZAVLogger(const ZAVLogger&)", named([](UTIL::ZAVLogger& l) { UTIL::ZAVLogger copy(l); })},
    {"ZAVLogger::operator=", named([](UTIL::ZAVLogger& l) {
         UTIL::ZAVLogger other;
         other = l;
     })},
    {"ZAVLogger::SetName", named([](UTIL::ZAVLogger& l) {
         disarm();
         ZAVString name(kText32);
         rearm();
         l.SetName(name.InArg());
     })},
    {"ZAVLogger::Write(UTF-8)",
     named([](UTIL::ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat8, 7, "text"); }), kWritten},
    {"ZAVLogger::Write(UTF-16)", named([](UTIL::ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat16, 7); }),
     kWritten},
    {"ZAVLogger::Write(UTF-32)", named([](UTIL::ZAVLogger& l) { l.Write(kDebugLevelInfo, kFormat32, 7); }),
     kWritten},
};

class LoggerMembers : public FaultInjectionAllocTest {};
TEST_P(LoggerMembers, GiveTheAllocationFailureAndLeakNothing) {
    sweepCase();
}
INSTANTIATE_TEST_SUITE_P(FaultInjectionAlloc, LoggerMembers, testing::ValuesIn(kLoggerMembers),
                         OperationName());

TEST(FaultInjectionAllocStartupTest, StartUpGivesTheAllocationFailureAsUnexpectedAndReleasesEverything) {
    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
    const std::string directory = freshTestDirectory("logs");
    // ZAVInitialize turns every exception other than a result code into E_UNEXPECTED; a start-up message
    // the sink cannot format is lost without failing the start-up.
    sweep(
        "ZAVInitialize",
        [&] {
            std::string logDirectory = directory;
            const std::int32_t result =
                ZAVInitialize(factory, reinterpret_cast<unsigned char*>(&logDirectory[0]));
            disarm();
            if (result == 0) {
                ZAVTerminate();
            }
            CheckResult(result);
        },
        Accept{{E_UNEXPECTED}, true});
    EXPECT_EQ(gpStringFactory, nullptr);
    EXPECT_EQ(gpLogger, nullptr);
    factory->Release();
}

// What a member gives, instead of throwing, for a failure it reports by its result (null, 0, false).
constexpr std::int32_t kStated = static_cast<std::int32_t>(0x8FA17002u);

/// A host string holding 16-bit `text`.
ZAVString string16(const UTIL::fs::Text16& text) {
    IQRXString* string = nullptr;
    ZAVString::CreateString(&string);
    CheckResult(
        string->AssignUTF16(kUnicodeTypeUTF16, text.c_str(), static_cast<std::uint32_t>(text.size())));
    return ZAVString(string, 1);
}

/// A host string holding ASCII `text` as 16-bit units.
ZAVString ascii(const char* text) {
    UTIL::fs::Text16 units;
    for (const char* p = text; *p != 0; ++p) {
        units.push_back(static_cast<unsigned char>(*p));
    }
    return string16(units);
}

/// A tree on a started library: media/clips/reel1, media/notes.txt. The operations are given the tree.
struct VolumeCase {
    const char* name;
    std::function<void(const TempTree&)> operation;
    Accept accept = {};
};

/// GoogleTest shows a case by its label (in the test listing and with a failure).
void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.name;
}

class VolumeMembers : public StartedLibrary, public testing::WithParamInterface<VolumeCase> {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        _tree = std::make_unique<TempTree>();
        _tree->makeDirectory("media/clips/reel1");
        _tree->makeFile("media/notes.txt", "notes");
    }
    void TearDown() override {
        _tree.reset();
        StartedLibrary::TearDown();
    }

    std::unique_ptr<TempTree> _tree;
};

TEST_P(VolumeMembers, GiveTheAllocationFailureOrTheirStatedResultAndLeakNothing) {
    const TempTree& tree = *_tree;
    sweep(
        GetParam().name, [&] { GetParam().operation(tree); }, GetParam().accept);
}

/// `member` run on a volume on the tree's media directory, made before the count starts.
std::function<void(const TempTree&)> onVolume(std::function<void(const TempTree&, UTIL::ZAVVolume&)> member) {
    return [member](const TempTree& tree) {
        ZAVString root = string16(tree.windowsPath("media"));
        UTIL::ZAVVolume volume(root.InArg());
        rearm();
        member(tree, volume);
    };
}

const Accept kStatedResults{{E_POINTER, ZAV_E_DIRNOTFOUND, kStated}};
// Volume information that cannot be read (the system's call failing for want of memory) is logged and
// leaves the label empty: the root is still set.
const Accept kRootSet{{}, true};

const VolumeCase kVolumeMembers[] = {
    {"ZAVVolume(IQRXString*)",
     [](const TempTree& tree) {
         ZAVString root = string16(tree.windowsPath("media"));
         rearm();
         UTIL::ZAVVolume volume(root.InArg());
     },
     kRootSet},
    {"ZAVVolume::SetRoot", onVolume([](const TempTree& tree, UTIL::ZAVVolume& volume) {
         disarm();
         ZAVString clips = string16(tree.windowsPath("media/clips"));
         rearm();
         volume.SetRoot(clips.InArg());
     }),
     kRootSet},
    {"ZAVVolume::ChangeDir", onVolume([](const TempTree&, UTIL::ZAVVolume& volume) {
         disarm();
         ZAVString dir = ascii("clips\\reel1");
         rearm();
         CheckResult(volume.ChangeDir(dir.InArg()));
     }),
     kStatedResults},
    {"ZAVVolume::operator=", onVolume([](const TempTree&, UTIL::ZAVVolume& volume) {
         disarm();
         ZAVString dir = ascii("clips");
         CheckResult(volume.ChangeDir(dir.InArg()));
         UTIL::ZAVVolume other;
         rearm();
         other = volume;
     })},
    {"ZAVVolume::GetFullPath", onVolume([](const TempTree&, UTIL::ZAVVolume& volume) {
         IQRXString* path = volume.GetFullPath();
         if (path == nullptr) {
             throw kStated;
         }
         path->Release();
     }),
     kStatedResults},
    {"ZAVVolume::DirExists", onVolume([](const TempTree&, UTIL::ZAVVolume& volume) {
         disarm();
         ZAVString dir = ascii("clips");
         rearm();
         if (volume.DirExists(dir.InArg()) != kQRXTrue) {
             throw kStated;
         }
     }),
     kStatedResults},
    {"ZAVVolume::GetFirstFile and GetNextFile", onVolume([](const TempTree&, UTIL::ZAVVolume& volume) {
         disarm();
         ZAVString pattern = ascii("*");
         rearm();
         std::uint32_t cookie = 0;
         int names = 0;
         for (IQRXString* name = volume.GetFirstFile(pattern.InArg(), cookie); name != nullptr;
              name = volume.GetNextFile(cookie)) {
             ++names;
             name->Release();
         }
         if (names != 4) {
             throw kStated;
         }
     }),
     kStatedResults},
    {"ZAVVolume::GetModificationDate", onVolume([](const TempTree&, UTIL::ZAVVolume& volume) {
         disarm();
         ZAVString file = ascii("notes.txt");
         rearm();
         if (volume.GetModificationDate(file.InArg()) == 0) {
             throw kStated;
         }
     }),
     kStatedResults},
    {"ZAVVolume::ListEntries", onVolume([](const TempTree&, UTIL::ZAVVolume& volume) {
         disarm();
         ZAVString pattern = ascii("*");
         rearm();
         UTIL::ZAVListing listing;
         if (volume.ListEntries(pattern.InArg(), UTIL::ZAVListOptions(), listing) != 0 || listing.GetCount() != 2) {
             throw kStated;
         }
     }),
     kStatedResults},
    // On one thread, so that the count of allocations is the same in every run.
    {"ZAVVolume::WalkEntries", onVolume([](const TempTree&, UTIL::ZAVVolume& volume) {
         disarm();
         ZAVString pattern = ascii("*");
         rearm();
         UTIL::ZAVListOptions options;
         options.threads = 1;
         UTIL::ZAVListing listing;
         if (volume.WalkEntries(pattern.InArg(), options, listing) != 0 || listing.GetCount() != 3) {
             throw kStated;
         }
     }),
     kStatedResults},
};

INSTANTIATE_TEST_SUITE_P(FaultInjectionAlloc, VolumeMembers, testing::ValuesIn(kVolumeMembers),
                         OperationName());

} // namespace
