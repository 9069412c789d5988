// SPDX-License-Identifier: Apache-2.0
// zavutil ls with details or recursion: one listing or walk of the volume, then its lines or JSON document.
#include "LongListing.h"

#include "Commands.h"
#include "EntryText.h"
#include "Library.h"
#include "Output.h"

#include <cstdio>

namespace zavutil {

namespace {

// Runs one listing or walk to its end, then prints the collected entries as a count, a JSON
// document or plain lines. A failure of the listed directory itself is thrown before anything is
// printed, while failures further down are reported after the output and only change the exit
// status. Names and paths pass through unitsText, which reads up to a terminating zero, so an
// offset into the listing's text must point at the start of a string.
std::string textAt(const UTIL::ZAVListing& listing, std::uint32_t offset) {
    return unitsText(listing.GetText() + offset);
}

/// The size column: right-aligned in 15 characters, blank for a directory.
std::string sizeColumn(const UTIL::ZAVEntry& entry) {
    char text[32];
    // The blanks keep the time column aligned. A size of more than 15 digits widens its line
    // instead of being cut, and the buffer has room for the 20 digits of a 64-bit value.
    if (entry.kind == UTIL::kEntryKindDirectory) {
        std::snprintf(text, sizeof text, "%15s", "");
    } else {
        std::snprintf(text, sizeof text, "%15llu", static_cast<unsigned long long>(entry.size));
    }
    return text;
}

} // namespace

int printLongListing(const UTIL::ZAVVolume& volume, const LongListingOptions& options, const std::string& head,
                     const std::string& subject) {
    UTIL::ZAVListOptions listOptions;
    listOptions.details = options.longForm;
    listOptions.threads = options.threads;
    UTIL::ZAVListing listing;
    try {
        UTIL::ZAVString pattern = hostString(options.pattern);
        if (options.recursive) {
            volume.WalkEntries(pattern.InArg(), listOptions, listing);
        } else {
            volume.ListEntries(pattern.InArg(), listOptions, listing);
        }
    } catch (std::int32_t code) {
        // The library throws bare status codes; they become a Failure here so that the caller
        // learns which subject failed.
        throw Failure{code, subject, ""};
    }
    // The listed directory itself unread: nothing to print, the failure names it.
    for (std::size_t i = 0; i < listing.GetErrorCount(); ++i) {
        const UTIL::ZAVListingError& error = *listing.GetError(i);
        if (error.pathLength == 0) {
            throw searchFailure(error.error, options.pattern, subject);
        }
    }
    const std::size_t count = listing.GetCount();
    if (options.count) {
        if (options.json) {
            std::string text = head;
            // `head` must be a JSON object with at least one member, since its last character is
            // dropped and a comma follows: {"a":1} with three entries becomes {"a":1,"count":3}.
            text.pop_back();
            printLine(text + ",\"count\":" + std::to_string(count) + "}");
        } else {
            printLine(std::to_string(count));
        }
    } else if (options.json) {
        std::string text = head;
        text.pop_back(); // the entries array goes inside the object
        text += ",\"entries\":[";
        printText(text);
        for (std::size_t i = 0; i < count; ++i) {
            const UTIL::ZAVEntry& entry = *listing.GetEntry(i);
            // The comma goes before each item but the first, so none trails, and an empty listing
            // still closes as a valid empty array.
            std::string item = i == 0 ? "{\"name\":" : ",{\"name\":";
            item += jsonString(unitsText(listing.GetName(i)));
            if (options.recursive) {
                item += ",\"path\":";
                item += jsonString(unitsText(listing.GetPath(i)));
            }
            item += entry.kind == UTIL::kEntryKindDirectory ? ",\"kind\":\"directory\"" : ",\"kind\":\"file\"";
            if (options.longForm) {
                item += ",\"size\":" + std::to_string(entry.size);
                item += ",\"modified\":\"" + isoTime(entry.lastWriteTime, options.utc) + "\"";
                // Written as a bare JSON number, although it can be too large for a reader that
                // uses 64-bit integers.
                item += ",\"modified_ns\":" + nanosecondsText(entry.lastWriteTime);
                item += ",\"attributes\":[" + attributeNamesJson(entry.attributes) + "]";
            }
            item += '}';
            printText(item);
        }
        printLine("]}");
    } else {
        // A zero byte cannot occur in a file name, so it separates paths that themselves contain
        // line ends.
        const char end = options.null ? '\0' : '\n';
        for (std::size_t i = 0; i < count; ++i) {
            const std::string path = unitsText(listing.GetPath(i));
            std::string line;
            if (options.longForm) {
                const UTIL::ZAVEntry& entry = *listing.GetEntry(i);
                line = modeText(entry.attributes) + "  " + sizeColumn(entry) + "  " +
                       isoTime(entry.lastWriteTime, options.utc) + "  ";
            }
            // Without an escaping function the path is written as it is, even when escaping is
            // asked for.
            line += options.escape && options.escapeName != nullptr ? options.escapeName(path) : path;
            line += end;
            printText(line);
        }
    }
    for (std::size_t i = 0; i < listing.GetErrorCount(); ++i) {
        const UTIL::ZAVListingError& error = *listing.GetError(i);
        reportFailure("ls", Failure{win32Code(error.error), textAt(listing, error.pathOffset), ""});
    }
    // Unread subdirectories give status 1 even though the entries that were found, or their count,
    // have been printed.
    return listing.GetErrorCount() == 0 ? 0 : 1;
}

} // namespace zavutil
