/*
 * Checks where the data folder lies and how names are resolved against it, using real files and
 * symbolic links in temporary folders. The root is state shared by the whole process:
 * ofSetDataPathRoot changes it, and ofGetDataPath and ofToDataPath read it. The first test
 * therefore asks for the folder without setting a root, while the others set theirs before asking.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ofFileUtils.h"
#include "test_support.h"

namespace fs = std::filesystem;
using core_test::TempFolder;
using core_test::WorkingFolder;

namespace {

TEST(DataFolder, LiesTwoFoldersAboveTheExecutableWhateverTheWorkingFolder) {
    TempFolder elsewhere;
    WorkingFolder working(elsewhere.path());  // before the folder is first needed
    const fs::path joined = fs::read_symlink("/proc/self/exe").parent_path() / "../../data/";
    // canonical drops the trailing slash, so it is added back; joined already ends in one. An
    // executable in /a/b/c gives /a/data/ if that folder exists and /a/b/c/../../data/ if not.
    const std::string expected =
        fs::exists(joined) ? fs::canonical(joined).string() + "/" : joined.string();
    EXPECT_EQ(ofGetDataPath(), expected);
    EXPECT_EQ(ofToDataPath("velmora_settings.json"), expected + "velmora_settings.json");
}

TEST(DataFolder, ATestRootIsTakenCanonicalWhenItExistsAndAsGivenOtherwise) {
    TempFolder temp;
    fs::create_directories(temp.path() / "real");
    fs::create_directory_symlink(temp.path() / "real", temp.path() / "link");
    ofSetDataPathRoot((temp.path() / "link").string());
    EXPECT_EQ(ofGetDataPath(), (temp.path() / "real").string() + "/");
    ofSetDataPathRoot((temp.path() / "not_yet").string());
    EXPECT_EQ(ofGetDataPath(), (temp.path() / "not_yet").string() + "/");
}

TEST(DataPath, RelativeNamesAreAppendedWithDotsKeptAbsoluteOnesUsedAsTheyAre) {
    TempFolder temp;
    const std::string root = (temp.path() / "data").string() + "/";
    ofSetDataPathRoot(root);
    core_test::write_file(temp.path() / "real" / "x.json", "{}");
    fs::create_directory_symlink(temp.path() / "real", temp.path() / "link");
    struct Case {
        std::string name;
        std::string resolved;
    };
    // Relative names are appended as text, so ../ stays in the result. An absolute path that
    // exists has its links resolved, link/x.json becoming real/x.json, while a missing one comes
    // back unchanged.
    const Case cases[] = {
        {"velmora_settings.json", root + "velmora_settings.json"},
        {"change_me/0_1.json", root + "change_me/0_1.json"},
        {"../beside/0_1.json", root + "../beside/0_1.json"},
        {"./a/../0_1.json", root + "./a/../0_1.json"},
        {(temp.path() / "link/x.json").string(), (temp.path() / "real/x.json").string()},
        {(temp.path() / "link/../missing.json").string(), (temp.path() / "link/../missing.json").string()},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToDataPath(c.name), c.resolved) << c.name;
}

}  // namespace
