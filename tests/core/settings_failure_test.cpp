/*
 * Checks what saving and loading settings leaves behind when the file in place is odd or the
 * system refuses the work. Most tests prepare a file or folder, run a save, then compare the exact
 * log lines and the bytes on disk; listing the folder also shows that no extra file was left.
 * Saves that need a lowered process limit or another user run through log_lines_of_child, so that
 * the change ends with the child and the other tests keep their limits and rights. The log lines
 * of such a save come back as the return value.
 */
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "settings_fixture.h"

namespace fs = std::filesystem;
using namespace core_test;

namespace {

// The JSON library's own wording for empty input, compared word for word, so a library that
// phrases it differently fails these tests.
const std::string empty_text_fault =
    "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - "
    "unexpected end of input; expected '[', '{', or a literal";

// The file name is fixed, so this fits only saves to 0_1.json.
LogLine refusal(const std::string& reason) {
    return error_line("ofSavePrettyJson", "Error saving json to 0_1.json: " + reason + "; the file was left as it was");
}

struct SaveCase {
    const char* label;
    std::string text;
    // The whole log of one save, in order. Empty means the save must be silent.
    std::vector<LogLine> lines;
    std::optional<std::string> written;  // nothing: the file keeps its old text
};

// The default text ends in a newline and a brace, so size() - 2 is the spot right after the
// panel's closing brace, where a further member belongs. The table below copies this string while
// it is initialised, so the definition must stay above it.
const std::string zone_file_with_member_after = [] {
    std::string text = zone_defaults_file;
    return text.insert(text.size() - 2, ",\n    \"x\": 1");
}();

// Text in which no document began, and null, give way to a fresh default file. An object keeps its
// foreign members, such as "x": 1, while the panel's own member is rewritten; what follows the
// document is dropped. Other kinds of document, and one that breaks off, stay untouched. "12abc"
// counts as a number because its document ends after 12. In the text that breaks off, 32
// characters are read, so the error is at column 33.
const SaveCase save_cases[] = {
    {"a plain word", "hello",
     {error_line("ofLoadJson",
                 "Error loading json from 0_1.json: [json.exception.parse_error.101] parse error at line 1, column 1: "
                 "syntax error while parsing value - invalid literal; last read: 'h'")},
     zone_defaults_file},
    {"an empty file", "", {error_line("ofLoadJson", "Error loading json from 0_1.json: " + empty_text_fault)},
     zone_defaults_file},
    {"null", "null", {}, zone_defaults_file},
    {"a null panel member", R"({"0_1": null, "x": 1})", {}, zone_file_with_member_after},
    {"same name twice", R"({"0_1": {"offset_x": "1", "offset_x": "2"}})", {}, zone_defaults_file},
    {"text after the document", R"({"0_1": {}, "x": 1} {"y": 2})", {}, zone_file_with_member_after},
    {"a document that breaks off", R"({"0_1": {"offset_x": "5"}, "x": )",
     {error_line("ofLoadJson",
                 "Error loading json from 0_1.json: [json.exception.parse_error.101] parse error at line 1, column 33: "
                 "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"),
      refusal("its text goes wrong after its JSON document began")},
     std::nullopt},
    {"an array", "[1, 2]", {refusal("its document is an array, not an object")}, std::nullopt},
    {"a string", R"("velmora")", {refusal("its document is a string, not an object")}, std::nullopt},
    {"a number", "12abc", {refusal("its document is a number, not an object")}, std::nullopt},
    {"a panel member that is text", R"({"0_1": "x"})", {refusal("its member \"0_1\" is a string, not an object")},
     std::nullopt},
    {"a panel member that is a list", R"({"0_1": [1]})", {refusal("its member \"0_1\" is an array, not an object")},
     std::nullopt},
};

TEST_F(SettingsFileTest, SaveOverOddTextsWritesOnlyWhatLosesNothing) {
    for (const SaveCase& c : save_cases) {
        write_file(in_data("0_1.json"), c.text);
        ofSaveSettingsFile(ZonePanel().group, "0_1.json");
        EXPECT_EQ(log.take(), c.lines) << c.label;
        // Without an expected text, the row's own input must still be there unchanged.
        EXPECT_EQ(read_file(in_data("0_1.json")), c.written.value_or(c.text)) << c.label;
        EXPECT_EQ(folder_entries(data), std::vector<std::string>{"0_1.json"}) << c.label;
    }
}

TEST_F(SettingsFileTest, SaveToAPathThatNamesAFolderIsRefused) {
    fs::create_directories(in_data("0_1.json"));
    ofSaveSettingsFile(ZonePanel().group, "0_1.json");
    // A folder reads as empty text, hence the same parse error as for an empty file. An empty file
    // is written over, though, while here a second line refuses the save.
    EXPECT_EQ(log.take(), (std::vector<LogLine>{error_line("ofLoadJson", "Error loading json from 0_1.json: " + empty_text_fault),
                                                refusal("it could not be read")}));
    EXPECT_TRUE(fs::is_directory(in_data("0_1.json")));
}

TEST_F(SettingsFileTest, AFolderThatCannotBeCreatedIsNamedInQuotesAndNothingIsWritten) {
    struct Case {
        std::string blocking_file;
        std::string filename;
        std::string shown_folder;
        std::string reason;
    };
    const std::string root = data.string();
    // In the first case the folder to create is itself a file, in the second a file stands further
    // up the path, which gives a different system error. The shown path is quoted with & before
    // each quote and ampersand, so a"b&c becomes a&"b&&c. The root is inserted as it is and must
    // hold neither character.
    const Case cases[] = {
        {"a\"b&c", "a\"b&c/0_1.json", "\"" + root + "/a&\"b&&c\"", "File exists"},
        {"blocker", "blocker/left/0_1.json", "\"" + root + "/blocker/left\"", "Not a directory"},
    };
    for (const Case& c : cases) {
        write_file(data / c.blocking_file, "operator notes");
        ofSaveSettingsFile(ZonePanel().group, c.filename);
        EXPECT_EQ(log.take(), (std::vector<LogLine>{
                                  error_line("ofLoadJson", "Error loading json from " + c.filename + ": file doesn't exist"),
                                  error_line("ofDirectory", "createDirectory(): couldn't create directory \"" +
                                                                c.shown_folder + "\": " + c.reason),
                              }));
        EXPECT_EQ(read_file(data / c.blocking_file), "operator notes");
    }
}

TEST_F(SettingsFileTest, AnExtensionOtherThanJsonIsRefusedBeforeAnythingIsReadOrWritten) {
    struct Case {
        std::string filename;
        std::string message;
    };
    // The extension is taken from the last path component, so the folder calib.json does not
    // count, and it is shown in lower case. A name without one leaves the message starting with a
    // space.
    const Case cases[] = {
        {"velmora_settings.txt", "txt not recognized, only .xml and .json supported by now"},
        {"calib.json/SETTINGS.TXT", "txt not recognized, only .xml and .json supported by now"},
        {"velmora_settings", " not recognized, only .xml and .json supported by now"},
        {"velmora_settings.xml", "xml settings files are not supported, only .json"},
    };
    for (const Case& c : cases) {
        ApplicationPanel application;
        // Saved before the file exists, so a save that wrote anything would show up in the next
        // check.
        ofSaveSettingsFile(application.group, c.filename);
        EXPECT_FALSE(fs::exists(in_data(c.filename))) << c.filename;
        // Holds kinect_id 3, so a load that read the file despite its extension would change the
        // panel's 0.
        write_file(in_data(c.filename), R"({"velmora": {"kinect_id": "3"}})");
        ofLoadSettingsFile(application.group, c.filename);
        EXPECT_EQ(application.kinect_id.get(), 0) << c.filename;
        // One line from the save and one from the load, with the same message.
        EXPECT_EQ(log.take(), (std::vector<LogLine>{error_line("ofxGui", c.message), error_line("ofxGui", c.message)}));
    }
    // The case of the extension does not matter: .JSON is accepted.
    ofSaveSettingsFile(ApplicationPanel().group, "VELMORA.JSON");
    EXPECT_EQ(read_file(in_data("VELMORA.JSON")), application_defaults_file);
}

// The old file with kinect_id 3, which the failing saves below would turn back into 0.
class FailingSave : public SettingsFileTest {
protected:
    FailingSave() {
        old_text = application_defaults_file;
        // 16 is the length of "kinect_id": "0" with its quotes, colon and space. If the default
        // text no longer held that entry, find() would return npos and replace() would throw.
        old_text.replace(old_text.find("\"kinect_id\": \"0\""), 16, "\"kinect_id\": \"3\"");
        write_file(in_data("velmora_settings.json"), old_text);
    }

    // The listing matters as much as the content: a leftover partial file beside the old one would
    // fail here.
    void expect_old_file_alone() {
        EXPECT_EQ(read_file(in_data("velmora_settings.json")), old_text);
        EXPECT_EQ(folder_entries(data), std::vector<std::string>{"velmora_settings.json"});
    }

    std::string old_text;
};

TEST_F(FailingSave, AWriteThatStopsPartWayLeavesTheOldFileByteForByte) {
    // Exceeding the size limit raises SIGXFSZ, which by default kills the process. With the signal
    // ignored, the write fails with "File too large" instead, and the save gets the chance to
    // report it.
    const auto lines = log_lines_of_child([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit file_size{100, 100};  // the new text is longer than this
        ::setrlimit(RLIMIT_FSIZE, &file_size);
        ofSaveSettingsFile(ApplicationPanel().group, "velmora_settings.json");
    });
    EXPECT_EQ(lines, (std::vector<LogLine>{
                         error_line("ofSavePrettyJson", "Error saving json to velmora_settings.json: File too large")}));
    expect_old_file_alone();
}

TEST_F(FailingSave, AFileThatCannotBeOpenedForWritingIsReported) {
    // With the old file gone, the load stops at "file doesn't exist", and the descriptor limit
    // shows only when the save opens a file to write.
    fs::remove(in_data("velmora_settings.json"));
    const auto lines = log_lines_of_child([] {
        // Descriptors that are already open stay usable under a limit of zero; opening another one
        // fails.
        const rlimit no_more_files{0, 0};
        ::setrlimit(RLIMIT_NOFILE, &no_more_files);
        ofSaveSettingsFile(ApplicationPanel().group, "velmora_settings.json");
    });
    EXPECT_EQ(lines, (std::vector<LogLine>{
                         error_line("ofLoadJson", "Error loading json from velmora_settings.json: file doesn't exist"),
                         error_line("ofSavePrettyJson", "Error saving json to velmora_settings.json: Too many open files"),
                     }));
    EXPECT_TRUE(folder_entries(data).empty());
}

TEST_F(FailingSave, ATextThatCannotBeSerialisedTouchesNothing) {
    ApplicationPanel application;
    // The byte 0xFF cannot occur in UTF-8, so the library throws when it turns the value into
    // text.
    application.calib_name = "\xff";
    ofSaveSettingsFile(application.group, "velmora_settings.json");
    // The text must fail before the folder is made: the closing check finds no "fresh" in the data
    // folder.
    ofSaveSettingsFile(application.group, "fresh/velmora_settings.json");
    const std::string fault = ": [json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF";
    EXPECT_EQ(log.take(), (std::vector<LogLine>{
                              error_line("ofSavePrettyJson", "Error saving json to velmora_settings.json" + fault),
                              error_line("ofLoadJson", "Error loading json from fresh/velmora_settings.json: file doesn't exist"),
                              error_line("ofSavePrettyJson", "Error saving json to fresh/velmora_settings.json" + fault),
                          }));
    expect_old_file_alone();
}

TEST_F(FailingSave, AFileItsOwnerMadeReadOnlyIsNotReplaced) {
    // Replaces all permission bits, leaving the owner read access alone. The folder stays
    // writable, so the refusal comes from the file's own mode.
    fs::permissions(in_data("velmora_settings.json"), fs::perms::owner_read);
    // Root may write any file, so the save runs as an ordinary user who owns the folders.
    constexpr uid_t nobody = 65534;
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        // The data folder lies inside the temporary one, so both change hands, and the file too,
        // since the case is about an owner and his own file.
        for (const auto& folder : {temp.path(), data}) ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown(in_data("velmora_settings.json").c_str(), nobody, nobody), 0);
    }
    const auto lines = log_lines_of_child([as_root] {
        // The group goes first, because after setuid() the process lacks the right to change it.
        // _exit() leaves the child without running the exit handlers it inherited from the test
        // process.
        if (as_root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(3);
        ofSaveSettingsFile(ApplicationPanel().group, "velmora_settings.json");
    });
    EXPECT_EQ(lines, (std::vector<LogLine>{
                         error_line("ofSavePrettyJson", "Error saving json to velmora_settings.json: Permission denied")}));
    expect_old_file_alone();
}

}  // namespace
