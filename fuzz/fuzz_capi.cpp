// SPDX-License-Identifier: Apache-2.0
// Fuzzes the C interface as a foreign caller drives it: arbitrary text, buffer sizes and call orders, handles
// used after they were closed or as another kind of handle included. Every call must answer with a result
// code that its contract allows, write nothing past the room it was given, and keep its buffer rules.
#include "FuzzSupport.h"
#include "ZAVUtilLibC.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

/// The bytes of one run, read front to back; reads past the end give zeros.
class Input {
public:
    // Keeps the pointer without copying, so the data must outlive this object.
    Input(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
    bool done() const { return _at >= _size; }
    std::uint8_t byte() { return _at < _size ? _data[_at++] : 0; }
    // The first byte read is the highest: 00 00 01 02 gives 258. If the input ends early, the
    // missing low bytes are zero, so a final 01 02 gives 0x01020000.
    std::uint32_t word() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | byte();
        }
        return value;
    }
    /// A text of up to 79 bytes, its length first; a zero byte ends it (the interface takes no NUL inside).
    std::string text() {
        // The length byte is consumed even when the text is empty. A zero byte ends the text early
        // without skipping the rest: after length 5 and the bytes a, b, 0, the text is "ab", and
        // the next byte read belongs to whatever is asked for next.
        const std::size_t length = byte() % 80;
        std::string out;
        for (std::size_t i = 0; i < length && !done(); ++i) {
            const char c = static_cast<char>(byte());
            if (c == '\0') {
                break;
            }
            out.push_back(c);
        }
        return out;
    }

private:
    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _at = 0;
};

/// The fixed tree below the temporary directory, made once, and the library started with its log there.
const std::string& treeRoot() {
    // The static runs the set-up on the first input only. The library then stays started for the
    // later inputs in the process, since nothing here stops it.
    static const std::string root = [] {
        const std::filesystem::path base = std::filesystem::temp_directory_path() / "zav-fuzz-capi";
        std::filesystem::create_directories(base / "tree" / "clips" / "reel1");
        std::filesystem::create_directories(base / "tree" / "Audio");
        std::filesystem::create_directories(base / "logs");
        for (const char* name : {"tree/a.mxf", "tree/B.mxf", "tree/clips/take.1.wav"}) {
            // Opening for writing leaves an empty file, also when an earlier run already made it.
            std::FILE* file = std::fopen((base / name).string().c_str(), "w");
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        check(zav_start((base / "logs").string().c_str()) == ZAV_RESULT_OK);
        check(zav_set_log_level(0) == ZAV_RESULT_OK); // messages are dropped
        return (base / "tree").string();
    }();
    return root;
}

/// A buffer of `size` bytes with guard bytes behind it, to see that nothing is written past the room.
class GuardedBuffer {
public:
    // The room and the guard are one allocation filled with '#', so a short overrun lands in
    // memory the test owns and guardsIntact can see it.
    explicit GuardedBuffer(std::size_t size) : _size(size), _bytes(size + kGuard, '#') {}
    // Size 0 gives a null pointer, so the calls are also driven with no buffer at all.
    char* data() { return _size == 0 ? nullptr : _bytes.data(); }
    std::size_t size() const { return _size; }
    bool guardsIntact() const {
        for (std::size_t i = _size; i < _bytes.size(); ++i) {
            if (_bytes[i] != '#') {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kGuard = 16;
    std::size_t _size;
    std::vector<char> _bytes;
};

/// Checks the rules of a text result written into `buffer`, `code` and `needed` as the call left them.
void checkText(std::int32_t code, GuardedBuffer& buffer, std::size_t needed) {
    check(buffer.guardsIntact());
    if (code == ZAV_RESULT_OK) {
        // `needed` includes the terminating zero, so "abc" needs 4. With a buffer of size 0 this
        // check cannot hold, so strlen below never receives the null pointer.
        check(needed >= 1 && needed <= buffer.size());
        check(std::strlen(buffer.data()) + 1 == needed);
    } else if (code == ZAV_RESULT_BUFFERTOOSMALL) {
        // The size reported must be more than the room given, or a caller that retries with it
        // would fail again.
        check(needed > buffer.size());
    }
}

// Lets a call list the codes its contract allows; a code outside the list becomes a finding
// through check.
bool isOneOf(std::int32_t code, std::initializer_list<std::int32_t> allowed) {
    for (const std::int32_t one : allowed) {
        if (code == one) {
            return true;
        }
    }
    return false;
}

// Few slots make it likely that two operations of one input meet on the same handle.
constexpr int kSlots = 4;

} // namespace

// Reads the input as a small program: each step takes an operation byte and a slot byte, then the
// arguments that operation reads. The slots start null, so operations also meet handles that were
// never opened.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& root = treeRoot();
    Input in(data, size);
    // Handles stay in their slots after they are closed, so later calls use them again.
    zav_volume* volumes[kSlots] = {};
    zav_listing* listings[kSlots] = {};
    zav_logger* loggers[kSlots] = {};
    // At most 64 steps bound the time of one input, however long it is.
    for (int step = 0; step < 64 && !in.done(); ++step) {
        const std::uint8_t op = in.byte();
        const int slot = in.byte() % kSlots;
        // The remainder picks the operation, so bytes 3, 19 and 35 all mean case 3; remainder 15
        // goes to the default case.
        switch (op % 16) {
        case 0: {
            const std::int32_t code = zav_volume_open(root.c_str(), &volumes[slot]);
            // The tree was made by treeRoot, so opening its root has no allowed failure.
            check(code == ZAV_RESULT_OK);
            break;
        }
        case 1:
            // The slot keeps its value, so a later step can use or close the same handle again.
            zav_volume_close(volumes[slot]);
            break;
        case 2: {
            const std::string dir = in.text();
            // One value in eight passes a null directory. `dir` is read from the input first in
            // either case, so the bytes consumed stay the same.
            const std::int32_t code = zav_volume_change_dir(volumes[slot], in.byte() % 8 == 0 ? nullptr : dir.c_str());
            check(isOneOf(code, {ZAV_RESULT_OK, ZAV_RESULT_DIRNOTFOUND, ZAV_RESULT_INVALIDARG, ZAV_RESULT_POINTER}));
            break;
        }
        case 3: {
            // Sizes 0 to 255 reach the null buffer, a buffer too small for the path and, for a
            // short enough root, one that holds it.
            GuardedBuffer buffer(in.byte());
            std::size_t needed = 0;
            const std::int32_t code = in.byte() % 2 == 0 ? zav_volume_full_path(volumes[slot], buffer.data(), buffer.size(), &needed)
                                                         : zav_volume_root(volumes[slot], buffer.data(), buffer.size(), &needed);
            check(isOneOf(code, {ZAV_RESULT_OK, ZAV_RESULT_BUFFERTOOSMALL, ZAV_RESULT_INVALIDARG, ZAV_RESULT_POINTER}));
            checkText(code, buffer, needed);
            break;
        }
        case 4: {
            const std::string pattern = in.text();
            const std::uint32_t flags = in.byte() % 4;
            zav_listing* made = nullptr;
            const std::int32_t code = zav_volume_list(volumes[slot], pattern.empty() ? nullptr : pattern.c_str(), flags, &made);
            // `made` must be set on success and still null on failure.
            check(code == ZAV_RESULT_OK ? made != nullptr : made == nullptr);
            if (code == ZAV_RESULT_OK) {
                // The old listing is freed only once its replacement exists; after a failure the
                // slot keeps what it had.
                zav_listing_free(listings[slot]);
                listings[slot] = made;
            }
            break;
        }
        case 5: {
            // Batches of entries, the element size given by the first one.
            const std::size_t first = in.byte() % 8;
            const std::size_t capacity = in.byte() % 5;
            // One element more than the capacity, so entries[0] exists to carry struct_size even
            // when the capacity is 0.
            std::vector<zav_entry> entries(capacity + 1);
            entries[0].struct_size = sizeof(zav_entry);
            std::size_t written = 99;
            // One value in four passes a volume handle where a listing belongs, to see that the
            // kind of a handle is checked. The slot may also hold null or a listing already freed.
            std::size_t count = 0;
            const zav_listing* listing =
                in.byte() % 4 == 0 ? reinterpret_cast<const zav_listing*>(volumes[slot]) : listings[slot];
            const std::int32_t counted = zav_listing_count(listing, &count);
            const std::int32_t code = zav_listing_entries(listing, first, entries.data(), capacity, &written);
            if (code == ZAV_RESULT_OK) {
                // With 3 entries, first 2 and capacity 4, at most 1 may be written. Starting
                // exactly at the end is allowed and writes 0.
                check(counted == ZAV_RESULT_OK && first <= count && written <= capacity && first + written <= count);
                for (std::size_t i = 0; i < written; ++i) {
                    check(std::strlen(entries[i].name) == entries[i].name_size);
                    check(entries[i].kind == ZAV_ENTRY_FILE || entries[i].kind == ZAV_ENTRY_DIRECTORY);
                }
            } else {
                // A failure needs a reason the test can see: the handle is no listing, or `first`
                // lies past the end.
                check(code == ZAV_RESULT_INVALIDARG && (counted != ZAV_RESULT_OK || first > count));
            }
            // The same listing in bulk: every name with its NUL into a buffer, the records into an array.
            GuardedBuffer names(in.byte());
            std::size_t needed = 0;
            const std::int32_t named = zav_listing_names(listing, names.data(), names.size(), &needed);
            check(names.guardsIntact());
            if (named == ZAV_RESULT_OK) {
                check(counted == ZAV_RESULT_OK && needed <= names.size());
                // Each name brings one zero byte, so the zeros equal the entries: "a" and "bc"
                // take 5 bytes with 2 zeros.
                check(static_cast<std::size_t>(std::count(names.data(), names.data() + needed, '\0')) == count);
            } else {
                // For a live listing, lack of room is the one accepted failure; for another handle
                // it is the invalid argument.
                check(named == (counted == ZAV_RESULT_OK ? ZAV_RESULT_BUFFERTOOSMALL : ZAV_RESULT_INVALIDARG));
                check(named == ZAV_RESULT_INVALIDARG || needed > names.size());
            }
            std::vector<zav_entry_record> records(capacity + 1);
            records[0].struct_size = sizeof(zav_entry_record);
            std::size_t copied = 99;
            const std::int32_t recorded = zav_listing_records(listing, first, records.data(), capacity, &copied);
            // Records are asked for with the same start and capacity as the entries, so both calls
            // must agree on the code, the number written and, below, each name size and kind.
            check(recorded == code && (code != ZAV_RESULT_OK || copied == written));
            for (std::size_t i = 0; recorded == ZAV_RESULT_OK && i < copied; ++i) {
                check(records[i].name_size == entries[i].name_size && records[i].kind == entries[i].kind);
            }
            break;
        }
        case 6:
            zav_listing_free(listings[slot]);
            break;
        case 7: {
            const std::string name = in.text();
            // The 7 is a marker that no answer uses: a failed call must leave it, a successful one
            // must replace it with 0 or 1.
            int exists = 7;
            const std::int32_t code = zav_volume_dir_exists(volumes[slot], name.c_str(), &exists);
            check(code == ZAV_RESULT_OK ? (exists == 0 || exists == 1) : exists == 7);
            break;
        }
        // The three text conversions share one buffer contract, so they are driven and checked
        // alike.
        case 8:
        case 9:
        case 10: {
            const std::string text = in.text();
            GuardedBuffer buffer(in.byte());
            std::size_t needed = 0;
            std::int32_t code = 0;
            if (op % 16 == 8) {
                code = zav_url_from_path(text.c_str(), buffer.data(), buffer.size(), &needed);
            } else if (op % 16 == 9) {
                code = zav_path_from_url(text.c_str(), buffer.data(), buffer.size(), &needed);
            } else {
                code = zav_file_name_from_path(text.c_str(), buffer.data(), buffer.size(), &needed);
            }
            check(isOneOf(code, {ZAV_RESULT_OK, ZAV_RESULT_BUFFERTOOSMALL, ZAV_RESULT_INVALIDARG}));
            checkText(code, buffer, needed);
            break;
        }
        case 11: {
            // A URL that a path gives reads back as that path (native paths aside: they are mapped first).
            const std::string path = in.text();
            // The round trip has no meaning for an empty path, and a leading slash marks the
            // native paths that would come back changed.
            if (path.empty() || path[0] == '/') {
                break;
            }
            char url[1024];
            // `path` has at most 79 bytes, so the text expected back fits easily and lack of room
            // cannot excuse a failure.
            char back[1024];
            if (zav_url_from_path(path.c_str(), url, sizeof url, nullptr) == ZAV_RESULT_OK) {
                check(zav_path_from_url(url, back, sizeof back, nullptr) == ZAV_RESULT_OK);
                check(path == back);
            }
            break;
        }
        case 12: {
            const std::string label = in.text();
            const std::uint32_t rate = in.word() % 10000;
            // Gives -1 to 2: -1 leaves the choice to the label, 0 and 1 set it, and 2 lies outside
            // both.
            const int drop = static_cast<int>(in.byte() % 4) - 1;
            std::uint32_t count = 0;
            if (zav_frames_from_label(label.c_str(), rate, drop, &count) == ZAV_RESULT_OK) {
                char again[ZAV_TIMECODE_SIZE];
                // Under -1 the semicolon decides, so 00:10:00;00 counts as drop frame. The way
                // back needs that decision spelled out.
                const int dropFrame = drop == -1 ? label.find(';') != std::string::npos : drop;
                check(zav_frames_to_timecode(count, rate, dropFrame, again, sizeof again) == ZAV_RESULT_OK);
                std::uint32_t back = 0;
                // Compares the frame numbers and not the label texts: the new label must lead back
                // to the same count.
                check(zav_frames_from_label(again, rate, dropFrame, &back) == ZAV_RESULT_OK && back == count);
            }
            break;
        }
        case 13: {
            // Sizes run from 0 to one more than ZAV_TIMECODE_SIZE, so both sides of the limit are
            // tried. The call reports no needed size, so checkText does not apply and the guard is
            // tested directly.
            GuardedBuffer buffer(in.byte() % (ZAV_TIMECODE_SIZE + 2));
            const std::uint32_t count = in.word();
            const std::uint32_t rate = in.word() % 10000;
            const std::int32_t code = zav_frames_to_timecode(count, rate, in.byte() % 2, buffer.data(), buffer.size());
            check(isOneOf(code, {ZAV_RESULT_OK, ZAV_RESULT_BUFFERTOOSMALL, ZAV_RESULT_INVALIDARG}));
            check(buffer.guardsIntact());
            break;
        }
        case 14: {
            const std::string text = in.text();
            zav_timestamp stamp{};
            // Half of the values claim a size of 0, so the call also meets a struct that does not
            // state its size. Its result is ignored, as either outcome is accepted.
            stamp.struct_size = in.byte() % 2 == 0 ? sizeof stamp : 0;
            zav_mobid mobid{};
            mobid.struct_size = sizeof mobid;
            (void)zav_timestamp_from_text(text.c_str(), &stamp);
            if (zav_mobid_from_text(text.c_str(), &mobid) == ZAV_RESULT_OK) {
                char again[ZAV_MOBID_SIZE];
                // A mobid that was parsed must also be printable; the text itself is not compared.
                check(zav_mobid_to_text(&mobid, again, sizeof again) == ZAV_RESULT_OK);
            }
            break;
        }
        default: {
            const std::string text = in.text();
            switch (in.byte() % 3) {
            case 0: {
                zav_logger* made = nullptr;
                if (zav_logger_open(text.empty() ? "Fuzz" : text.c_str(), &made) == ZAV_RESULT_OK) {
                    // As with listings, the old logger is closed only after the new one has
                    // opened.
                    zav_logger_close(loggers[slot]);
                    loggers[slot] = made;
                }
                break;
            }
            case 1:
                // The slot may hold null or a closed logger, and such a write must be answered
                // with a code, not a crash.
                check(isOneOf(zav_logger_write(loggers[slot], 16, text.c_str()), {ZAV_RESULT_OK, ZAV_RESULT_INVALIDARG}));
                break;
            default:
                zav_logger_close(loggers[slot]);
                break;
            }
            break;
        }
        }
    }
    // Releases what the steps left open, so nothing held in a slot carries over to the next input.
    // Slots may be null or already closed, which makes this one more test of closing twice.
    for (int i = 0; i < kSlots; ++i) {
        zav_listing_free(listings[i]);
        zav_volume_close(volumes[i]);
        zav_logger_close(loggers[i]);
    }
    return 0;
}
