// SPDX-License-Identifier: Apache-2.0
// zavutil's path commands: url (a path's file:/// URL), name (a path's file name) and path (a URL's path).
#include "Commands.h"
#include "Library.h"
#include "Platform.h"
#include "ZAVHex.h"
#include "ZAVUtf8.h"

#include <cctype>
#include <memory>
#include <optional>
#include <vector>

namespace zavutil {

namespace {

/// A conversion of a path into a new string, and the way its result is read.
struct PathConversion {
    std::int32_t (*convert)(IQRXString*, IQRXString**);
    std::string (*take)(IQRXString*);
};

/// Runs `conversion` (URL or file name) on each path: one line per path, or one JSON document (an object
/// for one path, an array for several); a failure is reported and the other paths still done.
int convertPaths(const std::string& command, const std::vector<std::string>& paths, bool json,
                 const char* key, PathConversion conversion) {
    int status = 0;
    Json results = Json::array();
    for (const std::string& path : paths) {
        try {
            UTIL::ZAVString text = hostString(toLibraryPath(path));
            IQRXString* result = nullptr;
            const std::int32_t code = conversion.convert(text.InArg(), &result);
            if (code < 0) {
                throw Failure{code, path, ""};
            }
            const std::string value = conversion.take(result);
            if (json) {
                results.push_back(Json{{"path", path}, {key, value}});
            } else {
                printValue(value);
            }
        } catch (std::int32_t code) {
            reportFailure(command, Failure{code, path, ""});
            status = 1;
        } catch (const Failure& failure) {
            reportFailure(command, failure);
            status = 1;
        }
    }
    if (json && !results.empty()) {
        printLine(jsonText(paths.size() == 1 ? results.front() : results));
    }
    return status;
}

void addPathCommand(CLI::App& app, Action& action, const std::string& name, const std::string& description,
                    const char* key, PathConversion conversion) {
    struct Options {
        std::vector<std::string> paths;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(name, description);
    command->add_option("path", options->paths, "File paths")->required();
    addJsonFlag(command, options->json, "Print one JSON object, or an array of them for several paths");
    setFooter(command, pathFormHelp());
    command->callback([&action, options, name, key, conversion] {
        for (const std::string& path : options->paths) {
            if (path.empty()) {
                throw UsageError("a path is empty");
            }
        }
        action = [options, name, key, conversion](LibrarySession&) {
            return convertPaths(name, options->paths, options->json, key, conversion);
        };
    });
}

/// Whether `url` starts with "file:///" (the scheme in either case) and has text after it.
bool looksLikeFileUrl(const std::string& url) {
    const std::string scheme = "file:///";
    if (url.size() <= scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
            return false;
        }
    }
    return true;
}

/// Whether the bytes that the %XX escapes of `url` stand for are well-formed UTF-8 together with what
/// surrounds them. The library reads an escaped byte that begins no UTF-8 sequence as a unit of its own
/// (so that a name's byte on disk comes back), but a URL typed on the command line means characters.
bool escapesAreUtf8(const std::string& url) {
    std::string bytes;
    std::vector<bool> escaped;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size() && zav::hexValue(url[i + 1]) >= 0 &&
            zav::hexValue(url[i + 2]) >= 0) {
            bytes += static_cast<char>(zav::hexValue(url[i + 1]) * 16 + zav::hexValue(url[i + 2]));
            escaped.push_back(true);
            i += 2;
        } else {
            bytes += url[i];
            escaped.push_back(false);
        }
    }
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = zav::decodeUtf8(bytes.data(), bytes.size(), at, codePoint);
        if (length == 0 && escaped[at]) {
            return false;
        }
        at += length == 0 ? 1 : length;
    }
    return true;
}

/// The path of each URL: every URL is converted before anything is printed, so that a URL that is no file
/// URL ends the run as a wrong command line (UsageError) with nothing printed. Any other failure is
/// reported for its URL and the others still printed.
int convertUrls(const std::vector<std::string>& urls, bool json) {
    std::vector<std::optional<std::string>> paths;
    std::vector<std::optional<Failure>> failures;
    for (const std::string& url : urls) {
        std::int32_t code = 0;
        std::string path;
        try {
            UTIL::ZAVString text = hostString(url);
            IQRXString* result = nullptr;
            code = UTIL::MakeFilePathFromURLPath(text.InArg(), &result);
            path = takeText(result);
        } catch (std::int32_t thrown) {
            code = thrown;
        }
        if (code == E_INVALIDARG || (code >= 0 && !escapesAreUtf8(url))) {
            throw UsageError(looksLikeFileUrl(url)
                                 ? "malformed escape in a file URL (a % takes two hexadecimal digits; the "
                                   "escaped bytes are UTF-8 and not zero): '" +
                                       url + "'"
                                 : "not a file:/// URL with a path: '" + url + "'");
        }
        paths.push_back(code < 0 ? std::nullopt : std::optional<std::string>(path));
        failures.push_back(code < 0 ? std::optional<Failure>(Failure{code, url, ""}) : std::nullopt);
    }
    int status = 0;
    Json results = Json::array();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        if (failures[i]) {
            reportFailure("path", *failures[i]);
            status = 1;
        } else if (json) {
            results.push_back(Json{{"url", urls[i]}, {"path", *paths[i]}});
        } else {
            printValue(*paths[i]);
        }
    }
    if (json && !results.empty()) {
        printLine(jsonText(urls.size() == 1 ? results.front() : results));
    }
    return status;
}

void addPath(CLI::App& app, Action& action) {
    struct Options {
        std::vector<std::string> urls;
        bool json = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("path", "Print the path of each file:/// URL");
    command->add_option("url", options->urls, "file:/// URLs, as url prints them")->required();
    addJsonFlag(command, options->json, "Print one JSON object, or an array of them for several URLs");
    setFooter(command,
              "The text after file:/// (the scheme in either case) has its slashes made backslashes and each "
              "%XX escape decoded (hexadecimal in either case, the bytes read as UTF-8), so %3A is the "
              "drive's colon again; other characters stay as they are. The path is printed in the Windows "
              "form, in which url reads it: path of the URL that url prints gives the path back. A URL that "
              "is not file:/// with a path after it, or whose escapes are malformed (a % without two "
              "hexadecimal digits, an escaped zero, escapes that are not UTF-8), is a wrong command line: "
              "exit status 2, nothing printed.");
    command->callback([&action, options] {
        action = [options](LibrarySession&) { return convertUrls(options->urls, options->json); };
    });
}

} // namespace

void addPathCommands(CLI::App& app, Action& action) {
    // A URL is no name on disk: its units U+F000 + a refused character are not made that character again.
    addPathCommand(app, action, "url", "Print the file:/// URL of each path", "url",
                   PathConversion{UTIL::MakeURLPathFromFilePath, takeUrlText});
    addPathCommand(app, action, "name", "Print the file name of each path, without directory and extension",
                   "name", PathConversion{UTIL::ZAVSplitPath, takeText});
    addPath(app, action);
}

} // namespace zavutil
