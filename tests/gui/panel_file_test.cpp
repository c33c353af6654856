// The header's LOAD and SAVE: announced to the panel's own events first, then the panel's
// settings file in the data folder.

#include "ofFileUtils.h"
#include "panel_fixture.h"

namespace gui_test {
namespace {

// Each test clicks the header buttons of the inherited panel, then compares the file on disk with
// the parameters. The data path root, the panel and the files all meet in one temporary folder
// that belongs to the test.
class PanelFileTest : public PanelTest {
protected:
    // The root is set before the panel exists, so the panel's relative "settings.json" and
    // settings_file() name the same file.
    void SetUp() override {
        ofSetDataPathRoot(data_folder.path().string());
        PanelTest::SetUp();
    }
    std::filesystem::path settings_file() const { return data_folder.path() / "settings.json"; }

    // Records each announcement and, when asked to, takes it.
    struct Announcements {
        bool take = false;
        std::vector<std::string> seen;
        bool file_existed_when_announced = false;
    };
    // The listener holds announcements by reference and is not removed here, so no button may be
    // pressed once the caller's struct is gone. Its result decides whether the press counts as
    // taken. The file check is overwritten each time, so it describes the latest announcement
    // only.
    void listen(ofEvent<ofEventArgs>& event, Announcements& announcements, const std::string& label) {
        event.add({}, [this, &announcements, label](const void*, ofEventArgs&) {
            announcements.seen.push_back(label);
            announcements.file_existed_when_announced = std::filesystem::exists(settings_file());
            return announcements.take;
        }, 0);
    }

    TempFolder data_folder;
};

// Compared byte for byte, so the indentation, the quoted numbers and the absence of a final
// newline all count.
const char* const saved_defaults =
    "{\n"
    "    \"settings\": {\n"
    "        \"enabled\": \"0\",\n"
    "        \"host\": \"localhost\",\n"
    "        \"level\": \"50\"\n"
    "    }\n"
    "}";

TEST_F(PanelFileTest, SaveWritesThePanelsValuesIntoItsFile) {
    EXPECT_TRUE(click(save_x, header_y));
    EXPECT_EQ(read_file(settings_file()), saved_defaults);
}

// The value 300 lies above the slider's maximum of 200, and the recorder proves it arrives in a
// single assignment.
TEST_F(PanelFileTest, LoadAssignsTheFilesValuesThroughTheParameters) {
    write_file(settings_file(), R"({"settings": {"enabled": "1", "host": "10.0.0.7", "level": "300"}})");
    AssignmentRecorder<int> assigned(level);
    EXPECT_TRUE(click(load_x, header_y));
    EXPECT_TRUE(enabled.get());
    EXPECT_EQ(host.get(), "10.0.0.7");
    EXPECT_EQ(assigned.values(), (std::vector<int>{300}));  // not clamped to the slider's range
}

TEST_F(PanelFileTest, EachPressIsAnnouncedBeforeTheFileIsTouched) {
    Announcements announcements;
    listen(panel.savePressedE, announcements, "save");
    listen(panel.loadPressedE, announcements, "load");
    click(save_x, header_y);
    // Checked before the load press, whose announcement finds the saved file and sets the flag to
    // true.
    EXPECT_FALSE(announcements.file_existed_when_announced);
    EXPECT_TRUE(std::filesystem::exists(settings_file()));
    host = "changed";
    click(load_x, header_y);
    EXPECT_EQ(announcements.seen, (std::vector<std::string>{"save", "load"}));
    EXPECT_EQ(host.get(), "localhost");
}

TEST_F(PanelFileTest, AListenerThatTakesThePressStopsTheLoadAndTheSave) {
    Announcements announcements;
    announcements.take = true;
    listen(panel.savePressedE, announcements, "save");
    listen(panel.loadPressedE, announcements, "load");
    click(save_x, header_y);
    EXPECT_FALSE(std::filesystem::exists(settings_file()));

    // Written by the test itself, so the load would have something to read if the listener did not
    // take the press.
    write_file(settings_file(), R"({"settings": {"host": "from-file"}})");
    click(load_x, header_y);
    EXPECT_EQ(host.get(), "localhost");
    EXPECT_EQ(announcements.seen, (std::vector<std::string>{"save", "load"}));
}

// The press on LOAD lands outside the text field, yet editing goes on. Return then commits what
// the field shows, so "-typed" must be gone by then.
TEST_F(PanelFileTest, LoadWhileEditingReplacesTheTextAndEditingGoesOn) {
    write_file(settings_file(), R"({"settings": {"host": "from-file"}})");
    press(middle_x, text_y);
    type("-typed");
    click(load_x, header_y);
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(field->getText(), "from-file");
    key(OF_KEY_RETURN);
    EXPECT_EQ(host.get(), "from-file");
}

// Typing changes only the field until it is committed. The parameter still holds "localhost", so
// the file equals the defaults.
TEST_F(PanelFileTest, SaveWhileEditingWritesTheValueNotTheTypedText) {
    press(middle_x, text_y);
    type("-typed");
    click(save_x, header_y);
    EXPECT_EQ(read_file(settings_file()), saved_defaults);
    EXPECT_TRUE(field->isEditing());
}

// The test does not create the calibration folder, so the save has to. Only level was added after
// the second setup, hence one entry under "zone".
TEST_F(PanelFileTest, TheFileNameGivenAtSetupIsResolvedAtEachPress) {
    panel.setup("zone", "calibration/0_1.json", 10, 10);
    panel.add(level);
    panel.draw();
    click(save_x, header_y);
    EXPECT_EQ(read_file(data_folder.path() / "calibration" / "0_1.json"),
              "{\n    \"zone\": {\n        \"level\": \"50\"\n    }\n}");
}

}  // namespace
}  // namespace gui_test
