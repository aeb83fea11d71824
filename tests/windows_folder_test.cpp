// Entering the game's folder on Windows: a folder that can be entered becomes the working
// directory; one that cannot is named with Windows' reason, and a path past Windows' limit
// of 260 characters also says what to do about it, rather than leaving start-up to name
// the first picture it cannot find.
#include "platform/windows/folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct FolderCase {
    const char* what;
    std::string folder;
    bool entered;
    bool names_long_paths;
};

TEST(EnterFolder, EntersTheFolderOrSaysWhyNot) {
    std::filesystem::path start = std::filesystem::current_path();
    std::string assets = (start / "assets").string();
    std::string missing = (start / "no such folder").string();
    // Deep enough for the whole path to pass 260 characters wherever the checkout lies.
    std::string deep = missing;
    while (deep.size() < 300) {
        deep += "\\a folder with a long name";
    }
    const FolderCase cases[] = {
        {"a folder that exists", assets, true, false},
        {"a folder that does not exist", missing, false, false},
        {"a folder past 260 characters", deep, false, true},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        FolderFailure failure = enter_folder(c.folder);
        std::filesystem::path now = std::filesystem::current_path();
        std::filesystem::current_path(start);
        if (c.entered) {
            EXPECT_EQ(failure.folder, "");
            EXPECT_EQ(failure.reason, "");
            EXPECT_TRUE(std::filesystem::equivalent(now, assets));
            continue;
        }
        EXPECT_EQ(failure.folder, c.folder);
        EXPECT_FALSE(failure.reason.empty());
        EXPECT_NE(failure.reason.back(), '\n');
        EXPECT_EQ(now, start);
        bool names_long_paths = failure.reason.find("LongPathsEnabled") != std::string::npos &&
                                failure.reason.find(std::to_string(c.folder.size()) +
                                                    " characters") != std::string::npos;
        EXPECT_EQ(names_long_paths, c.names_long_paths) << failure.reason;
    }
}

} // namespace
