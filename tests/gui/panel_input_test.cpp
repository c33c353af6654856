// Which presses a panel takes: only while drawn, and then every press on it, so none of them
// reaches the application.

#include <ostream>

#include "panel_fixture.h"

namespace gui_test {
namespace {

using PanelInputTest = PanelTest;

// One press is in the middle of the row and one a pixel from its left edge, so the box and the
// rest of the row both work. Two clicks give two assignments, which shows that the release assigns
// nothing.
TEST_F(PanelInputTest, ToggleFlipsAndAssignsOnEachPress) {
    AssignmentRecorder<bool> assigned(enabled);
    EXPECT_TRUE(click(middle_x, toggle_y));
    EXPECT_TRUE(click(panel_left + 1, toggle_y));
    EXPECT_EQ(assigned.values(), (std::vector<bool>{true, false}));
}

// One case: how many frames end between the draw in SetUp and the press, and whether the panel
// should still take it.
struct FramesCase {
    int frames_since_draw;
    bool taken;
};

// GoogleTest finds this operator to print a failing case; without it the struct would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const FramesCase& frames) {
    return out << frames.frames_since_draw << " frames after the draw";
}

class PanelDrawnFramesTest : public PanelTest, public ::testing::WithParamInterface<FramesCase> {};

// The limit lies between one and two ended frames. The counter listens at the application's
// priority, so it sees the press exactly when the panel refuses it.
TEST_P(PanelDrawnFramesTest, APanelTakesPressesOnlyInTheFrameAfterItWasDrawn) {
    for (int frame = 0; frame < GetParam().frames_since_draw; ++frame) end_frame();
    EventCounter<ofMouseEventArgs> application(ofEvents().mousePressed, OF_EVENT_ORDER_APP);
    EXPECT_EQ(press(middle_x, toggle_y), GetParam().taken);
    EXPECT_EQ(enabled.get(), GetParam().taken);
    EXPECT_EQ(application.seen(), GetParam().taken ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, PanelDrawnFramesTest,
                         ::testing::Values(FramesCase{0, true}, FramesCase{1, true}, FramesCase{2, false},
                                           FramesCase{30, false}));

// Two frames end first, so the fixture's panel is already stale and the new one must count from
// its own creation. It is never drawn: the first press is taken, and two frames later the same
// press is refused.
TEST_F(PanelInputTest, ANewPanelCountsAsDrawnInTheFrameItWasMadeIn) {
    end_frame();
    end_frame();
    ofParameter<bool> flag{"flag", false};
    ofxPanel fresh;
    fresh.setup("fresh", "fresh.json", 300, 10);
    fresh.add(flag);
    EXPECT_TRUE(press(370, toggle_y));
    EXPECT_TRUE(flag.get());
    end_frame();
    end_frame();
    EXPECT_FALSE(press(370, toggle_y));
}

// The press is refused, so the drag after it has no control to move.
TEST_F(PanelInputTest, APanelNotDrawnIgnoresWheelAndDrag) {
    end_frame();
    end_frame();
    AssignmentRecorder<int> assigned(level);
    EXPECT_FALSE(scroll(middle_x, slider_y, 1));
    EXPECT_FALSE(press(middle_x, slider_y));
    EXPECT_FALSE(drag(middle_x, slider_y));
    EXPECT_TRUE(assigned.values().empty());
}

TEST_F(PanelInputTest, EveryPressOnADrawnPanelIsTakenBeforeTheApplication) {
    // These listeners take both header presses, so clicking LOAD and SAVE below touches no file.
    panel.loadPressedE.add({}, [](const void*, ofEventArgs&) { return true; }, 0);
    panel.savePressedE.add({}, [](const void*, ofEventArgs&) { return true; }, 0);
    EventCounter<ofMouseEventArgs> application(ofEvents().mousePressed, OF_EVENT_ORDER_APP);
    // The last two points are opposite corners of the rows: the left edge at 10 belongs to the
    // panel, and so do x 209 and y 81.
    const std::vector<std::pair<float, float>> on_panel{
        {title_x, header_y}, {load_x, header_y}, {save_x, header_y}, {middle_x, toggle_y},
        {middle_x, text_y}, {middle_x, slider_y}, {panel_left, 28}, {panel_right - 1, 81}};
    for (auto [x, y] : on_panel) {
        EXPECT_TRUE(press(x, y)) << x << ", " << y;
        release(x, y);
        key(OF_KEY_RETURN);  // ends the text field's editing, if the press began it
    }
    EXPECT_EQ(application.seen(), 0);

    // Each point is just outside: the right edge at 210, the bottom edge at 82, and one pixel left
    // of the panel. Right and bottom edges are therefore exclusive.
    for (auto [x, y] : std::vector<std::pair<float, float>>{{panel_right, toggle_y}, {middle_x, 82}, {9, 19}}) {
        EXPECT_FALSE(press(x, y)) << x << ", " << y;
    }
    EXPECT_EQ(application.seen(), 3);
}

TEST_F(PanelInputTest, MinimisedPanelShowsOnlyItsHeaderWhoseButtonRestoresIt) {
    EXPECT_TRUE(click(minimise_x, header_y));
    EXPECT_TRUE(panel.isMinimized());
    EXPECT_EQ(panel.getHeight(), 18);
    // Drawing on both sides of two ended frames keeps the header fresh while the rows' last
    // drawing grows too old to take presses.
    panel.draw();
    end_frame();
    end_frame();
    panel.draw();
    EXPECT_FALSE(press(middle_x, toggle_y));
    EXPECT_FALSE(enabled.get());

    EXPECT_TRUE(click(minimise_x, header_y));
    EXPECT_FALSE(panel.isMinimized());
    EXPECT_EQ(panel.getHeight(), 72);
    // The rows were not drawn while minimised: they take input once drawn again.
    EXPECT_TRUE(click(middle_x, toggle_y));
    EXPECT_FALSE(enabled.get());
    panel.draw();
    EXPECT_TRUE(click(middle_x, toggle_y));
    EXPECT_TRUE(enabled.get());
}

// The panel follows the pointer's offset from the press. The last drag is 300 right and 200 down
// of it, so (10, 10) becomes (310, 210); the two drags do not add up.
TEST_F(PanelInputTest, DraggingTheTitleMovesThePanelWithItsRows) {
    EXPECT_TRUE(press(title_x, header_y));
    EXPECT_TRUE(drag(title_x + 100, header_y + 50));
    EXPECT_TRUE(drag(title_x + 300, header_y + 200));
    EXPECT_TRUE(release(title_x + 300, header_y + 200));
    EXPECT_EQ(panel.getX(), 310);
    EXPECT_EQ(panel.getY(), 210);
    EXPECT_FALSE(enabled.get());

    EXPECT_FALSE(press(middle_x, toggle_y));  // where it was
    // No draw comes between the move and this click, so the rows' own positions must have moved
    // with the panel.
    EXPECT_TRUE(click(middle_x + 300, toggle_y + 200));
    EXPECT_TRUE(enabled.get());
}

// The press at x 20 starts the drag. At x 900 the value stops at the maximum of 200, and only
// after the release does the same drag reach the application.
TEST_F(PanelInputTest, DragOfAControlGoesOnOutsideThePanelAndIsTaken) {
    EventCounter<ofMouseEventArgs> application(ofEvents().mouseDragged, OF_EVENT_ORDER_APP);
    press(slider_x_for(10), slider_y);
    EXPECT_TRUE(drag(900, 700));
    EXPECT_EQ(level.get(), 200);
    EXPECT_EQ(application.seen(), 0);
    release(900, 700);
    EXPECT_FALSE(drag(900, 700));
    EXPECT_EQ(application.seen(), 1);
}

}  // namespace
}  // namespace gui_test
