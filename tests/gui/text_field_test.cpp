// The text field: typing assigns nothing; the end of editing assigns the whole text once.

#include "panel_fixture.h"

namespace gui_test {
namespace {

// Adds one step to the panel fixture: putting the text field into editing by a press on it. The
// parameter behind the field holds "localhost" at the start of each test.
class TextFieldTest : public PanelTest {
protected:
    // Editing begins at the press, with no release needed, and the caret stands at the end of the
    // text.
    void start_editing() {
        ASSERT_TRUE(press(middle_x, text_y));
        ASSERT_TRUE(field->isEditing());
    }
};

TEST_F(TextFieldTest, TypingAssignsNothingAndEnterAssignsTheWholeTextOnce) {
    AssignmentRecorder<std::string> assigned(host);
    start_editing();
    type(".lan");
    // This has to be checked before Enter, since afterwards an assignment made by typing would be
    // harder to tell from the final one.
    EXPECT_TRUE(assigned.values().empty());
    EXPECT_EQ(field->getText(), "localhost.lan");
    EXPECT_TRUE(key(OF_KEY_RETURN));
    EXPECT_EQ(assigned.values(), (std::vector<std::string>{"localhost.lan"}));
    EXPECT_FALSE(field->isEditing());
}

// Ending the edit assigns even when the text is unchanged, so listeners are told in that case too.
TEST_F(TextFieldTest, EnterWithoutTypingAssignsTheSameText) {
    AssignmentRecorder<std::string> assigned(host);
    start_editing();
    key(OF_KEY_RETURN);
    EXPECT_EQ(assigned.values(), (std::vector<std::string>{"localhost"}));
}

TEST_F(TextFieldTest, EditingKeysMoveTheCaretAndEraseByCharacter) {
    start_editing();                                     // "localhost|"
    key(OF_KEY_BACKSPACE);                               // "localhos|"
    key(OF_KEY_HOME);                                    // "|localhos"
    key(OF_KEY_DEL);                                     // "|ocalhos"
    key(OF_KEY_RIGHT);                                   // "o|calhos"
    key(0x00E9, 0x00E9);                                 // "oé|calhos"
    // The é takes two bytes in UTF-8, so a caret moving by bytes would stop in the middle of it
    // here.
    key(OF_KEY_LEFT);                                    // "o|écalhos"
    key(OF_KEY_DEL);                                     // the two bytes of é go as one
    key(OF_KEY_END);
    // The text is now "ocalhost|". Two steps left give "ocalho|st", and Backspace takes the o
    // before the caret.
    type("t");
    key(OF_KEY_LEFT);
    key(OF_KEY_LEFT);
    key(OF_KEY_BACKSPACE);                               // "ocalhst"
    key(OF_KEY_RETURN);
    EXPECT_EQ(host.get(), "ocalhst");
}

// One Backspace has to remove all three bytes of the €, leaving the two bytes C3 BC of the ü.
TEST_F(TextFieldTest, NonASCIITextIsKeptAsUTF8) {
    start_editing();
    key(OF_KEY_END);
    key(0x00FC, 0x00FC);   // ü
    key(0x20AC, 0x20AC);   // €
    key(OF_KEY_BACKSPACE);
    key(OF_KEY_RETURN);
    EXPECT_EQ(host.get(), "localhost\xC3\xBC");
}

// The edited text is assigned once, and the same press still switches the toggle.
TEST_F(TextFieldTest, PressOutsideTheFieldEndsEditingAndThatPressActs) {
    AssignmentRecorder<std::string> assigned(host);
    start_editing();
    type("2");
    EXPECT_TRUE(press(middle_x, toggle_y));
    EXPECT_EQ(assigned.values(), (std::vector<std::string>{"localhost2"}));
    EXPECT_TRUE(enabled.get());
    EXPECT_FALSE(field->isEditing());
}

TEST_F(TextFieldTest, PressOutsideEveryPanelEndsEditingAndReachesTheApplication) {
    // This counts the presses that no panel took. The press that starts editing is taken by the
    // field, so the final count of 1 is the outside press alone.
    EventCounter<ofMouseEventArgs> application(ofEvents().mousePressed, OF_EVENT_ORDER_APP);
    start_editing();
    type("2");
    EXPECT_FALSE(press(600, 500));
    EXPECT_EQ(host.get(), "localhost2");
    EXPECT_EQ(application.seen(), 1);
}

// Only a press elsewhere ends editing; a second one on the field neither assigns nor closes it.
TEST_F(TextFieldTest, PressInsideTheFieldKeepsEditing) {
    AssignmentRecorder<std::string> assigned(host);
    start_editing();
    EXPECT_TRUE(press(middle_x, text_y));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(assigned.values().empty());
}

// The parameter is the x of the press along the header, so each part of the header is tried on its
// own.
class TextFieldHeaderTest : public TextFieldTest, public ::testing::WithParamInterface<float> {};

TEST_P(TextFieldHeaderTest, PressOnTheHeaderOfItsPanelDoesNotEndEditing) {
    AssignmentRecorder<std::string> assigned(host);
    // In openFrameworks a listener that returns true marks the event as handled.
    panel.loadPressedE.add({}, [](const void*, ofEventArgs&) { return true; }, 0);  // no file involved
    panel.savePressedE.add({}, [](const void*, ofEventArgs&) { return true; }, 0);
    start_editing();
    type("2");
    EXPECT_TRUE(press(GetParam(), header_y));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(assigned.values().empty());
    // Enter must still reach the field after the header press and assign what was typed before it.
    key(OF_KEY_RETURN);
    EXPECT_EQ(assigned.values(), (std::vector<std::string>{"localhost2"}));
}

INSTANTIATE_TEST_SUITE_P(HeaderPlaces, TextFieldHeaderTest,
                         ::testing::Values(minimise_x, title_x, load_x, save_x));

TEST_F(TextFieldTest, PressOnTheHeaderOfAnotherPanelEndsEditing) {
    // The flag is declared before the panel that shows it, so it is destroyed after it.
    ofParameter<bool> other_flag{"other", false};
    ofxPanel other;
    other.setup("other", "other.json", 300, 10);
    other.add(other_flag);
    other.draw();
    start_editing();
    type("2");
    // The second panel starts at x 300, so this lands on its header, at the same height as the
    // first one's. Only the field's own header leaves editing on.
    EXPECT_TRUE(press(370, header_y));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(host.get(), "localhost2");
}

TEST_F(TextFieldTest, EscapePutsTheCurrentValueBackAssignsItAndIsTaken) {
    AssignmentRecorder<std::string> assigned(host);
    // Both counters are in place before typing starts, so their zeros cover the typed keys as well
    // as Escape.
    EventCounter<ofKeyEventArgs> application(ofEvents().keyPressed, OF_EVENT_ORDER_APP);
    EventCounter<ofKeyEventArgs> runner(ofEvents().keyPressed, OF_EVENT_ORDER_AFTER_APP);
    start_editing();
    type("junk");
    EXPECT_TRUE(key(OF_KEY_ESC));
    EXPECT_EQ(assigned.values(), (std::vector<std::string>{"localhost"}));
    EXPECT_EQ(host.get(), "localhost");
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(application.seen(), 0);
    EXPECT_EQ(runner.seen(), 0);

    // Once editing has ended, Escape goes on to the runner.
    EXPECT_FALSE(key(OF_KEY_ESC));
    EXPECT_EQ(runner.seen(), 1);
}

// The new value replaces the unfinished text but does not end editing. The caret goes to the end
// of it, which is why "!" is appended to "loaded.example".
TEST_F(TextFieldTest, AnAssignmentWhileEditingReplacesTheTextBeingEdited) {
    start_editing();
    type("-typed");
    host = "loaded.example";
    EXPECT_EQ(field->getText(), "loaded.example");
    EXPECT_TRUE(field->isEditing());
    type("!");
    key(OF_KEY_RETURN);
    EXPECT_EQ(host.get(), "loaded.example!");
}

// A listener attached after the panel, as the application attaches its own.
struct TextSeenByLaterListener {
    ofxTextField* field = nullptr;
    std::vector<std::string> seen;
    // Records what the field shows at the moment of the call, not the value passed in.
    void changed(std::string&) { seen.push_back(field->getText()); }
};

// Had the field been updated only after this listener ran, the record would hold "localhost-typed"
// instead of "assigned".
TEST_F(TextFieldTest, TheFieldHasTakenUpTheNewValueBeforeALaterListenerAtTheSamePriorityRuns) {
    TextSeenByLaterListener later{field, {}};
    host.addListener(&later, &TextSeenByLaterListener::changed, OF_EVENT_ORDER_AFTER_APP);
    start_editing();
    type("-typed");
    host = "assigned";
    // The parameter belongs to the fixture and outlives the local listener, so the listener is
    // detached before it goes out of scope.
    host.removeListener(&later, &TextSeenByLaterListener::changed, OF_EVENT_ORDER_AFTER_APP);
    EXPECT_EQ(later.seen, (std::vector<std::string>{"assigned"}));
}

// With no editing going on, the key is left for the application and the text stays as it was.
TEST_F(TextFieldTest, KeysAreNotTakenWhenNotEditing) {
    EventCounter<ofKeyEventArgs> application(ofEvents().keyPressed, OF_EVENT_ORDER_APP);
    EXPECT_FALSE(key('a', 'a'));
    EXPECT_EQ(application.seen(), 1);
    EXPECT_EQ(host.get(), "localhost");
}

}  // namespace
}  // namespace gui_test
