// SPDX-License-Identifier: Apache-2.0
// Start-up, logging and shutdown through the shared library: its load-time hook (DllMain on Windows) has made
// the start-up lock before the first call.
#include "QRXHost.h"
#include "ZAVLogger.h"
#include "ZAVStartup.h"
#include "ZAVString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(ZAVStartupSharedTest, ClientsStartLogAndStopThroughTheLibrary) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("ZAV_TEST_TMP");
    const fs::path directory =
        (root != nullptr && *root != '\0' ? fs::path(root) : fs::temp_directory_path()) / "zavtest" /
        "ZAVStartupSharedTest";
    std::error_code error;
    fs::remove_all(directory, error);
    ASSERT_TRUE(fs::create_directories(directory, error)) << error.message();

    IQRXComponentFactory* factory = nullptr;
    ASSERT_EQ(QRXCreateComponentFactory(&factory), 0);
    std::string logDirectory = directory.generic_string();
    ASSERT_EQ(ZAVInitialize(factory, reinterpret_cast<unsigned char*>(&logDirectory[0])), 0);
    EXPECT_EQ(ZAVInitialize(factory), 0); // a second client only counts
    {
        const UTIL::ZAVString name(reinterpret_cast<const unsigned char*>("Client"));
        UTIL::ZAVLogger logger(name.InArg());
        EXPECT_EQ(logger.GetLogLevel(), 16u);
        logger.Write(kDebugLevelWarning, reinterpret_cast<const unsigned char*>("across the boundary %d"), 7);
    }
    EXPECT_EQ(ZAVTerminate(), 0);
    EXPECT_EQ(ZAVTerminate(), 0);
    EXPECT_EQ(ZAVTerminate(), 0); // one too many: nothing happens
    factory->Release();

    std::string text;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_EQ(entry.path().filename().string().rfind("ZAVLogger", 0), 0u) << entry.path();
    }
    EXPECT_NE(text.find("[16] ZAVUtilLib: ZAVUtilLib initialized\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[2] Client: across the boundary 7\n"), std::string::npos) << text;
}

} // namespace
