// The integer slider: what the mouse, the wheel and the number entry assign.

#include <optional>
#include <ostream>

#include "panel_fixture.h"

namespace gui_test {
namespace {

using SliderTest = PanelTest;

// The recorder notes each assignment, even of an equal value, so the press and the release show up
// as two entries of 120.
TEST_F(SliderTest, ClickWithoutMotionAssignsTwice) {
    AssignmentRecorder<int> assigned(level);
    click(slider_x_for(120), slider_y);
    EXPECT_EQ(assigned.values(), (std::vector<int>{120, 120}));
}

// Once the press has started the drag, only x matters: y 300 and y 400 are far off the slider and
// still assign. x 500 clamps to 200 and x -40 to 0.
TEST_F(SliderTest, DragAssignsAtPressEveryMotionAndReleaseClampedToTheRange) {
    AssignmentRecorder<int> assigned(level);
    EXPECT_TRUE(press(slider_x_for(10), slider_y));
    EXPECT_TRUE(drag(slider_x_for(100), slider_y));
    EXPECT_TRUE(drag(slider_x_for(100), slider_y));  // a motion to the same place assigns too
    EXPECT_TRUE(drag(500, 300));                     // far right, below the panel
    EXPECT_TRUE(drag(-40, slider_y));                // past the left end
    EXPECT_TRUE(release(slider_x_for(60), 400));
    EXPECT_EQ(assigned.values(), (std::vector<int>{10, 100, 100, 200, 0, 60}));
    EXPECT_EQ(level.get(), 60);

    // The record is emptied so that an entry found below could only come from the motion after the
    // release.
    assigned.forget();
    drag(slider_x_for(30), slider_y);  // no button down any more
    EXPECT_TRUE(assigned.values().empty());
}

// The slider is 200 pixels wide from x 10, so the expected value is minimum + (x - 10) / 200 *
// (maximum - minimum), cut toward zero. For 0 to 9 at x 199 that is 189 / 200 * 9 = 8.505, giving
// 8.
struct MappingCase {
    int minimum;
    int maximum;
    float x;
    int expected;
};

// GoogleTest prints a failing case through this operator; without it the case would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const MappingCase& mapping) {
    return out << "range " << mapping.minimum << ".." << mapping.maximum << " at x " << mapping.x;
}

class SliderMappingTest : public PanelTest, public ::testing::WithParamInterface<MappingCase> {};

// The limits change after the slider was built, so the press has to read them from the parameter.
// Rounding down instead of toward zero would give -9 for the case at -8.5, and rounding to nearest
// would give 16 for the one at 15.925.
TEST_P(SliderMappingTest, PressAssignsTheValueUnderTheMouseTruncated) {
    const MappingCase& mapping = GetParam();
    level.setMin(mapping.minimum);
    level.setMax(mapping.maximum);
    press(mapping.x, slider_y);
    EXPECT_EQ(level.get(), mapping.expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SliderMappingTest,
                         ::testing::Values(MappingCase{0, 200, 10, 0},       // left edge
                                           MappingCase{1, 16, 110, 8},       // 1 + 7.5
                                           MappingCase{1, 16, 209, 15},      // last pixel: 15.925
                                           MappingCase{0, 9, 199, 8},        // 8.505
                                           MappingCase{-10, 10, 25, -8},     // -8.5 toward zero
                                           MappingCase{-10, 10, 195, 8},     // 8.5
                                           MappingCase{5, 5, 100, 5}));      // an empty range

// The same pixel is clicked twice. Halfway along 0 to 100 is 50; after the minimum rises to 50,
// halfway along 50 to 100 is 75.
TEST_F(SliderTest, SetMaxLaterChangesTheMapping) {
    level.setMax(100);
    click(slider_x_for(100), slider_y);  // the middle of the slider
    EXPECT_EQ(level.get(), 50);
    level.setMin(50);
    click(slider_x_for(100), slider_y);
    EXPECT_EQ(level.get(), 75);
}

// The right button opens the entry with the current value as its text. The motion and release that
// follow with the same button must not count as a drag, or 20 would be recorded.
TEST_F(SliderTest, RightButtonPressOpensTheNumberEntryAndDoesNotDrag) {
    AssignmentRecorder<int> assigned(level);
    EXPECT_TRUE(press(slider_x_for(150), slider_y, OF_MOUSE_BUTTON_RIGHT));
    drag(slider_x_for(20), slider_y, OF_MOUSE_BUTTON_RIGHT);
    release(slider_x_for(20), slider_y, OF_MOUSE_BUTTON_RIGHT);
    EXPECT_TRUE(assigned.values().empty());
    EXPECT_TRUE(slider->isEditingNumber());
    EXPECT_EQ(slider->getNumberEntry().getText(), "50");
}

TEST_F(SliderTest, MiddleButtonDragsLikeTheLeft) {
    press(slider_x_for(70), slider_y, OF_MOUSE_BUTTON_MIDDLE);
    EXPECT_EQ(level.get(), 70);
    EXPECT_FALSE(slider->isEditingNumber());
}

// The expected value is start + scroll_y, truncated and held within 0 to 200. The list form lets a
// case tell one assignment from none at all, as a sideways scroll expects.
struct WheelCase {
    int start;
    float scroll_y;
    float scroll_x;
    std::vector<int> assigned;
};

std::ostream& operator<<(std::ostream& out, const WheelCase& wheel) {
    return out << "from " << wheel.start << " by " << wheel.scroll_y << " (sideways " << wheel.scroll_x << ")";
}

class SliderWheelTest : public PanelTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(SliderWheelTest, EachWheelEventWithVerticalAmountAssigns) {
    const WheelCase& wheel = GetParam();
    // The start value is set before the recorder exists, so it is not among the recorded
    // assignments. The parameter accepts 500 although the slider stops at 200.
    level = wheel.start;
    AssignmentRecorder<int> assigned(level);
    // The event counts as taken in every case, including the sideways one that assigns nothing.
    EXPECT_TRUE(scroll(middle_x, slider_y, wheel.scroll_y, wheel.scroll_x));
    EXPECT_EQ(assigned.values(), wheel.assigned);
}

INSTANTIATE_TEST_SUITE_P(Steps, SliderWheelTest,
                         ::testing::Values(WheelCase{50, 1, 0, {51}},
                                           WheelCase{50, -3, 0, {47}},
                                           WheelCase{200, 1, 0, {200}},    // at the top: unchanged, still assigned
                                           WheelCase{0, -2, 0, {0}},       // at the bottom
                                           WheelCase{50, 0.5f, 0, {50}},   // 50.5 truncated
                                           WheelCase{50, -1.5f, 0, {48}},  // 48.5 truncated
                                           WheelCase{500, 1, 0, {200}},    // a loaded value beyond the range
                                           WheelCase{50, 0, 2, {}}));      // sideways only: nothing

// Opens the entry, replaces its text with the given one and ends it with Enter.
void enter_number(float x, const std::string& text) {
    // This right press fills the entry with the current value, which then has to be erased before
    // typing.
    press(x, slider_y, OF_MOUSE_BUTTON_RIGHT);
    key(OF_KEY_END);
    // An int has at most 11 characters, as in -2147483648, so twelve erasures empty the entry
    // whatever it held; the surplus ones find nothing to erase.
    for (int erased = 0; erased < 12; ++erased) key(OF_KEY_BACKSPACE);
    type(text);
    key(OF_KEY_RETURN);
}

// No value in assigned means that Enter must leave the parameter alone, as for text that does not
// begin with a number.
struct EntryCase {
    std::string typed;
    std::optional<int> assigned;
};

std::ostream& operator<<(std::ostream& out, const EntryCase& entry) { return out << '"' << entry.typed << '"'; }

class NumberEntryTest : public PanelTest, public ::testing::WithParamInterface<EntryCase> {};

// The number at the start of the text counts and the rest is dropped, so "12abc" gives 12. A
// number too long for an int still ends at the upper limit of 200 instead of wrapping round.
TEST_P(NumberEntryTest, EnterAssignsTheTypedNumberClampedToTheRange) {
    const EntryCase& entry = GetParam();
    AssignmentRecorder<int> assigned(level);
    enter_number(middle_x, entry.typed);
    // Comparing whole lists also checks that a valid number is assigned once, not twice as with a
    // click.
    const std::vector<int> expected = entry.assigned ? std::vector<int>{*entry.assigned} : std::vector<int>{};
    EXPECT_EQ(assigned.values(), expected);
    // The entry closes even when the text held no number.
    EXPECT_FALSE(slider->isEditingNumber());
}

INSTANTIATE_TEST_SUITE_P(Typed, NumberEntryTest,
                         ::testing::Values(EntryCase{"120", 120},
                                           EntryCase{"999", 200},
                                           EntryCase{"-5", 0},
                                           EntryCase{"99999999999999999999999", 200},
                                           EntryCase{" 42", 42},
                                           EntryCase{"+7", 7},
                                           EntryCase{"12abc", 12},
                                           EntryCase{"abc", std::nullopt},
                                           EntryCase{"", std::nullopt},
                                           EntryCase{"-", std::nullopt}));

// The limit is lowered after the slider was built: 40 would fit the former 0 to 200 but has to
// come out as 16.
TEST_F(SliderTest, NumberEntryIsClampedToTheRangeReadAtTheTime) {
    level.setMax(16);
    enter_number(middle_x, "40");
    EXPECT_EQ(level.get(), 16);
}

// Typing goes on at the end of "50", hence "507". Escape drops that text: the one assignment is
// 50, not the 200 that 507 would clamp to.
TEST_F(SliderTest, NumberEntryEscapeRestoresTheCurrentValueAndAssignsIt) {
    AssignmentRecorder<int> assigned(level);
    press(middle_x, slider_y, OF_MOUSE_BUTTON_RIGHT);
    type("7");
    EXPECT_EQ(slider->getNumberEntry().getText(), "507");
    key(OF_KEY_ESC);
    EXPECT_EQ(assigned.values(), (std::vector<int>{50}));
    EXPECT_FALSE(slider->isEditingNumber());
}

// One press does two things: it ends the entry, assigning the clamped number once, and it switches
// the toggle it landed on.
TEST_F(SliderTest, NumberEntryEndsOnAPressOutsideAndThatPressActs) {
    AssignmentRecorder<int> assigned(level);
    press(middle_x, slider_y, OF_MOUSE_BUTTON_RIGHT);
    type("1");  // 501, clamped
    press(middle_x, toggle_y);
    EXPECT_EQ(assigned.values(), (std::vector<int>{200}));
    EXPECT_TRUE(enabled.get());
    EXPECT_FALSE(slider->isEditingNumber());
}

// A press on the panel's own header is the exception to the rule that a press elsewhere ends the
// entry. Enter then assigns from the text typed before that press.
TEST_F(SliderTest, NumberEntryGoesOnThroughAPressOnTheHeader) {
    press(middle_x, slider_y, OF_MOUSE_BUTTON_RIGHT);
    type("0");
    press(title_x, header_y);
    EXPECT_TRUE(slider->isEditingNumber());
    key(OF_KEY_RETURN);
    EXPECT_EQ(level.get(), 200);  // 500 clamped
}

}  // namespace
}  // namespace gui_test
