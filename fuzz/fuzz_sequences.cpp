// SPDX-License-Identifier: Apache-2.0
// Fuzzes the grouping of a listing's names: names from a small alphabet of digits, separators, letters in
// both cases and the units of mapped characters and undecoded bytes, grouped by ZAVSequenceGrouper, give
// the groups of a slow model written straight from the rules.
#include "FuzzSupport.h"
#include "ZAVSequence.h"
#include "ZAVUpcaseTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using UTIL::ZAVName16;

/// The units names are made of: many digits and separators, so that names share prefixes and suffixes.
constexpr unsigned short kAlphabet[] = {'0', '1', '2', '9', '0', '1', '.', '.', '-', '_', 'a', 'A',
                                        'x', 0xE9, 0xC9, 0xF03A, 0xDCE9, '5'};

struct ModelName {
    bool hasFrame = false;
    ZAVName16 prefix;
    ZAVName16 suffix;
    std::size_t width = 0;
    bool padded = false;
    std::int64_t frame = 0;
};

bool digit(unsigned short unit) {
    return unit >= '0' && unit <= '9';
}

/// The rules read forwards: every maximal run of digits, the last that a period follows or that ends the
/// name; its sign; its value by strtoll.
ModelName modelOf(const ZAVName16& name) {
    ModelName model;
    std::size_t chosenStart = 0;
    std::size_t chosenEnd = 0;
    bool found = false;
    for (std::size_t i = 0; i < name.size();) {
        if (!digit(name[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < name.size() && digit(name[j])) {
            ++j;
        }
        if (j == name.size() || name[j] == '.') {
            chosenStart = i;
            chosenEnd = j;
            found = true;
        }
        i = j;
    }
    if (!found) {
        return model;
    }
    std::size_t start = chosenStart;
    if (start >= 1 && name[start - 1] == '-' && (start == 1 || name[start - 2] == '.' || name[start - 2] == '_')) {
        --start;
    }
    const std::string number(name.begin() + static_cast<std::ptrdiff_t>(start),
                             name.begin() + static_cast<std::ptrdiff_t>(chosenEnd));
    errno = 0;
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (errno == ERANGE) {
        return model;
    }
    model.hasFrame = true;
    model.prefix = name.substr(0, start);
    model.suffix = name.substr(chosenEnd);
    model.width = chosenEnd - start;
    model.padded = name[chosenStart] == '0';
    model.frame = value;
    return model;
}

ZAVName16 upper(const ZAVName16& text) {
    ZAVName16 out;
    for (unsigned short unit : text) {
        out.push_back(zav::upcaseUnit(unit));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Names separated by the byte 0xFF; a name whose first byte is 0xFE is added as a single entry (a
    // directory); each other byte picks a unit of the alphabet.
    std::vector<ZAVName16> names(1);
    std::vector<bool> single(1, false);
    for (std::size_t i = 0; i < size && names.size() <= 512; ++i) {
        if (data[i] == 0xFF) {
            names.emplace_back();
            single.push_back(false);
        } else if (data[i] == 0xFE && names.back().empty()) {
            single.back() = true;
        } else {
            names.back().push_back(kAlphabet[data[i] % (sizeof kAlphabet / sizeof kAlphabet[0])]);
        }
    }

    UTIL::ZAVSequenceGrouper grouper;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (single[i]) {
            grouper.AddSingle(names[i].data(), names[i].size());
        } else {
            grouper.Add(names[i].data(), names[i].size());
        }
    }
    const std::vector<UTIL::ZAVSequenceGroup> groups = grouper.Finish();

    // The model: each name's group by its upper-case prefix and suffix and its padding; an unpadded number
    // takes the padding of a padded name of its width where one exists anywhere in the listing.
    std::vector<ModelName> models;
    using Key = std::tuple<ZAVName16, ZAVName16, std::size_t>;
    std::map<std::pair<ZAVName16, ZAVName16>, std::vector<std::size_t>> paddedWidths;
    for (std::size_t i = 0; i < names.size(); ++i) {
        models.push_back(single[i] ? ModelName() : modelOf(names[i]));
        const ModelName& model = models.back();
        if (model.hasFrame && model.padded) {
            paddedWidths[{upper(model.prefix), upper(model.suffix)}].push_back(model.width);
        }
    }
    std::map<Key, std::vector<std::size_t>> members;
    std::vector<std::pair<std::size_t, Key>> firsts; // each group's first name, in the listing's order
    for (std::size_t i = 0; i < names.size(); ++i) {
        const ModelName& model = models[i];
        if (!model.hasFrame) {
            firsts.emplace_back(i, Key());
            continue;
        }
        const auto widths = paddedWidths.find({upper(model.prefix), upper(model.suffix)});
        const bool fills = widths != paddedWidths.end() &&
                           std::find(widths->second.begin(), widths->second.end(), model.width) != widths->second.end();
        const Key key{upper(model.prefix), upper(model.suffix), model.padded || fills ? model.width : 0};
        std::vector<std::size_t>& list = members[key];
        if (list.empty()) {
            firsts.emplace_back(i, key);
        }
        list.push_back(i);
    }

    check(groups.size() == firsts.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const UTIL::ZAVSequenceGroup& group = groups[g];
        const std::size_t first = firsts[g].first;
        check(group.name == names[first]);
        check(group.isSequence == models[first].hasFrame);
        if (!group.isSequence) {
            check(group.frames.empty() && group.prefix.empty() && group.suffix.empty() && group.padding == 0);
            continue;
        }
        const Key& key = firsts[g].second;
        check(group.prefix == models[first].prefix && group.suffix == models[first].suffix);
        check(group.padding == std::get<2>(key));
        std::vector<std::int64_t> frames;
        for (std::size_t i : members[key]) {
            frames.push_back(models[i].frame);
        }
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        check(group.frames == frames);
    }
    return 0;
}
