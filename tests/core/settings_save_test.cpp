/*
 * Saves parameter groups through ofSaveSettingsFile and compares the resulting files byte for
 * byte. A save reads the existing file first and merges the group into it, so the tests cover a
 * missing file, one with foreign content, one in another layout, and one reached through a link.
 * Expected texts are either the fixture's default files, sometimes with a few values replaced, or
 * spelled out in the test. Reading back through ofLoadSettingsFile closes the loop for changed
 * values and awkward characters.
 */
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "settings_fixture.h"

namespace fs = std::filesystem;
using namespace core_test;

namespace {

// The panel is a function, so the group is built when the test runs, and expected is a pointer, so
// filling the table takes only the string's address and does not read it during static
// initialisation.
struct ExampleFile {
    const char* label;
    std::function<ofParameterGroup()> panel;
    std::string filename;
    const std::string* expected;
};

// Each panel is a temporary that is gone when its lambda returns, so the group handed back has to
// keep its parameters alive by itself.
const ExampleFile example_files[] = {
    {"application", [] { return ApplicationPanel().group; }, "velmora_settings.json", &application_defaults_file},
    {"zone", [] { return ZonePanel("0_1").group; }, "change_me/0_1.json", &zone_defaults_file},
};

// GoogleTest finds this by argument-dependent lookup and shows the label instead of the raw bytes
// of the struct.
void PrintTo(const ExampleFile& example, std::ostream* out) { *out << example.label; }

class ExampleFileSave : public SettingsFileTest, public testing::WithParamInterface<ExampleFile> {};

TEST_P(ExampleFileSave, FirstSaveCreatesTheFileWithItsFoldersAndASecondWritesTheSameBytesSilently) {
    const ExampleFile& example = GetParam();
    const ofParameterGroup panel = example.panel();

    ofSaveSettingsFile(panel, example.filename);
    // The line comes from the read that precedes the merge. It names the file as the caller passed
    // it, whereas a failed load shows the path with its data folder.
    EXPECT_EQ(log.take(), (std::vector<LogLine>{error_line(
                              "ofLoadJson", "Error loading json from " + example.filename + ": file doesn't exist")}));
    EXPECT_EQ(read_file(in_data(example.filename)), *example.expected);

    // Now the file exists, so this save takes the merge path and must neither log nor alter a
    // byte.
    ofSaveSettingsFile(panel, example.filename);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(read_file(in_data(example.filename)), *example.expected);
    // The saved file must be alone in its folder, with no temporary file left beside it.
    EXPECT_EQ(folder_entries(in_data(example.filename).parent_path()),
              std::vector<std::string>{fs::path(example.filename).filename()});
}

INSTANTIATE_TEST_SUITE_P(Panels, ExampleFileSave, testing::ValuesIn(example_files));

TEST_F(SettingsFileTest, SaveKeepsForeignMembersAndKeysAndWritesEverythingInByteOrder) {
    write_file(in_data("change_me/0_1.json"),
               R"({"notes":{"when":"2024","tags":["a",2,null,true],"empty":{},"none":[],"ratio":0.5},)"
               R"("0_1":{"old_key":"7","Zeta":1,"_under":false,"enable":"0"}})");
    ZonePanel zone;
    zone.offset_x = 12;
    zone.far_threshold = 300;  // beyond the slider's range, written as it is
    ofSaveSettingsFile(zone.group, "change_me/0_1.json");
    EXPECT_TRUE(log.lines().empty());
    // Byte order puts "Zeta" before "_under" before "crop_height", since Z is 0x5A, _ is 0x5F and
    // c is 0x63. The panel's "1" replaces the stored "0" of enable, while foreign values keep
    // their JSON type: Zeta stays the number 1, though parameters are written as texts. Empty
    // containers stay on one line and no newline ends the file.
    EXPECT_EQ(read_file(in_data("change_me/0_1.json")),
              "{\n"
              "    \"0_1\": {\n"
              "        \"Zeta\": 1,\n"
              "        \"_under\": false,\n"
              "        \"crop_height\": \"480\",\n"
              "        \"crop_width\": \"320\",\n"
              "        \"enable\": \"1\",\n"
              "        \"far_threshold\": \"300\",\n"
              "        \"near_threshold\": \"230\",\n"
              "        \"offset_x\": \"12\",\n"
              "        \"offset_y\": \"0\",\n"
              "        \"old_key\": \"7\"\n"
              "    },\n"
              "    \"notes\": {\n"
              "        \"empty\": {},\n"
              "        \"none\": [],\n"
              "        \"ratio\": 0.5,\n"
              "        \"tags\": [\n"
              "            \"a\",\n"
              "            2,\n"
              "            null,\n"
              "            true\n"
              "        ],\n"
              "        \"when\": \"2024\"\n"
              "    }\n"
              "}");
}

TEST_F(SettingsFileTest, AFileInAnotherOrderAndSpacingWithAnIntegerLoadsAndSavesInCanonicalForm) {
    write_file(in_data("velmora_settings.json"),
               "{ \"velmora\" : {\n\t\"zone_ammount\":\"5\",  \"kinect_id\" : 3,\r\n"
               "\"osc_host\":\"10.0.0.7\",\"draw_enabled\":\"0\"} }\n");
    ApplicationPanel application;
    ofLoadSettingsFile(application.group, "velmora_settings.json");
    EXPECT_EQ(application.kinect_id.get(), 3);
    EXPECT_EQ(application.zone_ammount.get(), 5);
    EXPECT_EQ(application.osc_host.get(), "10.0.0.7");
    EXPECT_FALSE(application.draw_enabled.get());

    ofSaveSettingsFile(application.group, "velmora_settings.json");
    EXPECT_TRUE(log.lines().empty());
    std::string expected = application_defaults_file;
    // Starts from the default file and swaps in the four loaded values; kinect_id was the bare
    // number 3 in the input and comes back as the text "3". Each search text must occur in the
    // defaults, because a failed find makes replace throw std::out_of_range.
    for (auto [from, to] : {std::pair{"\"draw_enabled\": \"1\"", "\"draw_enabled\": \"0\""},
                            std::pair{"\"kinect_id\": \"0\"", "\"kinect_id\": \"3\""},
                            std::pair{"\"localhost\"", "\"10.0.0.7\""},
                            std::pair{"\"zone_ammount\": \"16\"", "\"zone_ammount\": \"5\""}})
        expected.replace(expected.find(from), std::string(from).size(), to);
    EXPECT_EQ(read_file(in_data("velmora_settings.json")), expected);
}

TEST_F(SettingsFileTest, TextIsWrittenWithOnlyTheNecessaryEscapesAndReadsBackTheSame) {
    // Covers the quote, the backslash, control characters with and without a short escape, and
    // three things that need none: 0x7f, the slash and a two-byte UTF-8 character. The spaces
    // after \x1f and \x7f also end those hex escapes.
    const std::string awkward = "q\"b\\ \b\t\n\f\r \x01\x1f \x7f / \xc3\xa9";
    ApplicationPanel written;
    written.calib_name = awkward;
    ofSaveSettingsFile(written.group, "velmora_settings.json");
    const std::string text = read_file(in_data("velmora_settings.json"));
    EXPECT_NE(text.find("\"calib_name\": \"q\\\"b\\\\ \\b\\t\\n\\f\\r \\u0001\\u001f \x7f / \xc3\xa9\",\n"),
              std::string::npos)
        << text;

    // A second panel, so the text can only have come from the file.
    ApplicationPanel read;
    ofLoadSettingsFile(read.group, "velmora_settings.json");
    EXPECT_EQ(read.calib_name.get(), awkward);
}

TEST_F(SettingsFileTest, SaveReplacesTheFileInPlaceKeepingItsModeAndALinkToIt) {
    write_file(data / "calibrations" / "site.json", "{}");
    // A narrow mode, so that a save which made a new file with the usual permissions would show.
    fs::permissions(data / "calibrations" / "site.json", fs::perms::owner_read | fs::perms::owner_write);
    // A relative target is resolved from the folder that holds the link, here the data folder, not
    // from the working folder.
    fs::create_symlink("calibrations/site.json", in_data("velmora_settings.json"));

    ofSaveSettingsFile(ApplicationPanel().group, "velmora_settings.json");
    EXPECT_TRUE(log.lines().empty());
    // Renaming a new file over this path would have replaced the link itself and left site.json at
    // "{}".
    EXPECT_TRUE(fs::is_symlink(in_data("velmora_settings.json")));
    EXPECT_EQ(read_file(data / "calibrations" / "site.json"), application_defaults_file);
    EXPECT_EQ(fs::status(data / "calibrations" / "site.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folder_entries(data / "calibrations"), std::vector<std::string>{"site.json"});
}

}  // namespace
