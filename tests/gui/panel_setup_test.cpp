// Setting a panel up again: exactly the new rows, and no listener left behind or doubled.

#include "panel_fixture.h"

namespace gui_test {
namespace {

// A snapshot of the listeners on five window events and three parameters, taken before and after a
// setup and compared as a whole, so a leftover on one of them fails the test. Values are given by
// position, so the field order must match counts() and the expected lists. The window events are
// shared by the whole process, so another living panel would change the numbers.
struct ListenerCounts {
    std::size_t mouse_pressed;
    std::size_t mouse_dragged;
    std::size_t mouse_released;
    std::size_t mouse_scrolled;
    std::size_t key_pressed;
    std::size_t enabled_listeners;
    std::size_t host_listeners;
    std::size_t level_listeners;
    bool operator==(const ListenerCounts&) const = default;
};

class PanelSetupTest : public PanelTest {
protected:
    ListenerCounts counts() const {
        auto& events = ofEvents();
        return {events.mousePressed.size(), events.mouseDragged.size(),   events.mouseReleased.size(),
                events.mouseScrolled.size(), events.keyPressed.size(),    enabled.getNumListeners(),
                host.getNumListeners(),      level.getNumListeners()};
    }
    // Adds the same three parameters in the same order but does not draw. The fixture's toggle,
    // field and slider pointers still refer to the first setup's controls, so tests must not use
    // them afterwards.
    void setup_again(const std::string& name, float x, float y) {
        panel.setup(name, "other_settings.json", x, y);
        panel.add(enabled);
        panel.add(host);
        panel.add<int>(level);
    }
};

// In field order: one listener for each of four mouse events, none for keys because no text is
// being edited, one each for enabled and host, and two for level.
TEST_F(PanelSetupTest, OnePanelOfThreeRowsHoldsOneMouseListenerPerEventAndOneRefreshPerControl) {
    // The slider's number entry listens to the slider's parameter as well.
    EXPECT_EQ(counts(), (ListenerCounts{1, 1, 1, 1, 0, 1, 1, 2}));
}

// Three repeats let a leak of one listener per setup add up. The last check proves that the group
// refers to the parameter itself, not to a copy of the same name.
TEST_F(PanelSetupTest, RepeatedSetupLeavesExactlyItsRowsAndNoExtraListeners) {
    const ListenerCounts after_first = counts();
    for (int repeat = 0; repeat < 3; ++repeat) setup_again("again", 10, 400);
    EXPECT_EQ(counts(), after_first);
    EXPECT_EQ(panel.getNumControls(), 3u);
    ASSERT_EQ(panel.getParameter().size(), 3u);
    EXPECT_EQ(panel.getParameter()[0].getName(), "enabled");
    EXPECT_EQ(panel.getParameter()[1].getName(), "host");
    EXPECT_EQ(panel.getParameter()[2].getName(), "level");
    EXPECT_TRUE(panel.getParameter()[2].isReferenceTo(level));
}

// The field is dropped in the middle of editing, without a Return to end it, so its key listener
// has to go with it.
TEST_F(PanelSetupTest, SetupWhileAFieldIsEditingDropsItsKeyListener) {
    press(middle_x, text_y);
    ASSERT_EQ(ofEvents().keyPressed.size(), 1u);
    setup_again("again", 10, 10);
    EXPECT_EQ(ofEvents().keyPressed.size(), 0u);
    EXPECT_EQ(ofEvents().mousePressed.size(), 1u);
}

TEST_F(PanelSetupTest, SetupRenamesMovesAndKeepsTheFileNameAsGiven) {
    setup_again("0_1", 10, 400);
    EXPECT_EQ(panel.getName(), "0_1");
    EXPECT_EQ(panel.getParameter().getName(), "0_1");
    EXPECT_EQ(panel.getFilename(), "other_settings.json");
    EXPECT_EQ(panel.getX(), 10);
    EXPECT_EQ(panel.getY(), 400);
    EXPECT_EQ(panel.getWidth(), 200);
    EXPECT_EQ(panel.getHeight(), 72);
    for (std::size_t row = 0; row < panel.getNumControls(); ++row) {
        // The header takes 400 to 418, so the rows start at 418, 436 and 454 and end at 472, which
        // is 400 plus the height of 72.
        EXPECT_EQ(panel.getControl(row).getY(), 418 + 18 * static_cast<float>(row));
        EXPECT_EQ(panel.getControl(row).getWidth(), 200);
        EXPECT_EQ(panel.getControl(row).getHeight(), 18);
    }
}

TEST_F(PanelSetupTest, TheNewRowsTakeInputAtTheNewPlace) {
    setup_again("again", 10, 400);
    panel.draw();
    EXPECT_FALSE(press(middle_x, toggle_y));
    // The panel moved down from 10 to 400, so the toggle's middle moves by 390, from 37 to 427.
    EXPECT_TRUE(click(middle_x, toggle_y + 390));
    EXPECT_TRUE(enabled.get());
}

// The height stays at the header's 18 even though three rows were added while minimised.
TEST_F(PanelSetupTest, AMinimisedPanelStaysMinimisedAcrossSetup) {
    click(minimise_x, header_y);
    setup_again("again", 10, 400);
    EXPECT_TRUE(panel.isMinimized());
    EXPECT_EQ(panel.getHeight(), 18);
}

// Setup alone removes the old rows and their parameter listeners, while the panel keeps its own
// four mouse listeners.
TEST_F(PanelSetupTest, SetupWithoutRowsEmptiesTheGroup) {
    panel.setup("empty", "empty.json", 10, 10);
    EXPECT_EQ(panel.getNumControls(), 0u);
    EXPECT_EQ(panel.getParameter().size(), 0u);
    EXPECT_EQ(counts(), (ListenerCounts{1, 1, 1, 1, 0, 0, 0, 0}));
}

// A plain TEST without the fixture, whose living panel would keep the event counts above zero. The
// parameters are declared outside the inner block, so they outlive the panel and can be checked
// afterwards.
TEST(PanelLifetimeTest, ADestroyedPanelLeavesNoListenerBehind) {
    ofParameter<bool> flag{"flag", true};
    ofParameter<int> amount{"amount", 3, 0, 9};
    {
        ofxPanel panel;
        panel.setup("short", "short.json", 10, 10);
        panel.add(flag);
        panel.add(amount);
        panel.draw();
        // With two rows the slider lies at y 46 to 64, so 55 is its middle.
        gui_test::press(110, 55, OF_MOUSE_BUTTON_RIGHT);  // the slider's number entry is open
        ASSERT_EQ(ofEvents().keyPressed.size(), 1u);
    }
    auto& events = ofEvents();
    // Sizes are unsigned, so a sum of zero means that each of the five is zero.
    EXPECT_EQ(events.mousePressed.size() + events.mouseDragged.size() + events.mouseReleased.size() +
                  events.mouseScrolled.size() + events.keyPressed.size(),
              0u);
    EXPECT_EQ(flag.getNumListeners(), 0u);
    EXPECT_EQ(amount.getNumListeners(), 0u);
}

}  // namespace
}  // namespace gui_test
