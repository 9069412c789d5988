// SPDX-License-Identifier: Apache-2.0
// Test fixtures over the reference host.
#include "HostFixture.h"

#include "ZAVStartup.h"
#include "startup/ZAVStartupInternal.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zavtest {

std::string freshTestDirectory(const std::string& extra) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("ZAV_TEST_TMP");
    fs::path directory = root != nullptr && *root != '\0' ? fs::path(root) : fs::temp_directory_path();
    directory /= "zavtest";
    if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info()) {
        directory /= std::string(info->test_suite_name()) + "." + info->name();
    }
    std::error_code error;
    fs::remove_all(directory, error);
    if (!extra.empty()) {
        directory /= extra;
    }
    fs::create_directories(directory, error);
    EXPECT_FALSE(error) << "cannot create " << directory.string() << ": " << error.message();
    return directory.generic_string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void StartedLibrary::SetUp() {
    ASSERT_EQ(QRXCreateComponentFactory(&_factory), 0);
    _logDirectory = freshTestDirectory("logs");
    // The library names the file "<directory>\ZAVLogger<date>.log"; the sink opens it with the backslash
    // as a separator on every build.
    std::string path = UTIL::makeLogFilePath(reinterpret_cast<const unsigned char*>(_logDirectory.c_str()));
    path[_logDirectory.size()] = '/';
    _logFilePath = path;
    std::string directory = _logDirectory;
    ASSERT_EQ(codeName(ZAVInitialize(_factory, reinterpret_cast<unsigned char*>(&directory[0]))),
              codeName(0));
    _started = true;
}

void StartedLibrary::TearDown() {
    if (_started) {
        ZAVTerminate();
        _started = false;
    }
    if (_factory != nullptr) {
        _factory->Release();
        _factory = nullptr;
    }
}

} // namespace zavtest
