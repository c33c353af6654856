/*
 * A row that shows its parameter's value and becomes a text editor when pressed. startEditing()
 * copies the value into edit_ and listens to the window's key and mouse presses; typing changes
 * only edit_. Return, Escape and a press outside both field and header lead to commit(), which
 * stops listening and writes the parameter. A value set from elsewhere during an edit replaces the
 * edited text. Drawing and caret placement both rely on visible_range(), so a click is matched
 * against the characters on screen.
 */
#include "ofxInputField.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "gui_theme.h"
#include "ofGraphics.h"
#include "typed_number.h"

namespace {

// A press while editing is seen just ahead of the panels' own listeners.
constexpr int editing_press_priority = OF_EVENT_ORDER_BEFORE_APP - 1;

// Byte offsets of [first, last) of the text that fit into width, keeping the caret inside.
struct VisibleRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

using ofx_gui_detail::next_character_boundary;

float width_of(const std::string& text, std::size_t first, std::size_t last) {
    return ofGetTextWidth(text.substr(first, last - first));
}

// With characters 10 wide and a width of 40, "abcdef" gives [2, 6) for a caret at 6 and [0, 4) for
// a caret at 2. If nothing fits, the range is empty and sits at the caret.
VisibleRange visible_range(const std::string& text, std::size_t caret, float width) {
    VisibleRange range;
    // Drop characters from the front until the part up to the caret fits.
    while (range.first < caret && width_of(text, range.first, caret) > width) {
        range.first = next_character_boundary(text, range.first);
    }
    range.last = caret;
    while (range.last < text.size()) {
        const std::size_t further = next_character_boundary(text, range.last);
        if (width_of(text, range.first, further) > width) break;
        range.last = further;
    }
    return range;
}

}  // namespace

template <class Type>
ofxInputField<Type>::ofxInputField(const ofParameter<Type>& parameter, float width, float height)
    : parameter_(parameter) {
    setSize(width, height);
    // Copies of an ofParameter share one value, so changes made through other copies are heard
    // here too.
    parameter_.addListener(this, &ofxInputField::valueChanged, OF_EVENT_ORDER_AFTER_APP);
}

template <class Type>
ofxInputField<Type>::~ofxInputField() {
    parameter_.removeListener(this, &ofxInputField::valueChanged, OF_EVENT_ORDER_AFTER_APP);
    // An edit may still be open; its listeners refer to this object and must not outlive it.
    ofRemoveListener(ofEvents().keyPressed, this, &ofxInputField::keyPressedWhileEditing, OF_EVENT_ORDER_BEFORE_APP);
    ofRemoveListener(ofEvents().mousePressed, this, &ofxInputField::mousePressedWhileEditing, editing_press_priority);
}

template <class Type>
std::string ofxInputField<Type>::getText() const {
    // During an edit this is the unfinished text, which the parameter does not have yet.
    return editing_ ? edit_.text() : ofToString(parameter_.get());
}

template <class Type>
bool ofxInputField<Type>::mousePressed(ofMouseEventArgs& args) {
    if (!takesInput() || !contains(args.x, args.y)) return false;
    // A press inside while editing never gets here: the editing watch takes it first.
    startEditing();
    return true;
}

template <class Type>
void ofxInputField<Type>::startEditing() {
    // A repeated call must not reset the text typed so far.
    if (editing_) return;
    editing_ = true;
    edit_.reset(ofToString(parameter_.get()));
    // The panel forwards mouse events only, so the field listens for keys itself, and just for the
    // length of the edit.
    ofAddListener(ofEvents().keyPressed, this, &ofxInputField::keyPressedWhileEditing, OF_EVENT_ORDER_BEFORE_APP);
    ofAddListener(ofEvents().mousePressed, this, &ofxInputField::mousePressedWhileEditing, editing_press_priority);
    setNeedsRedraw();
}

template <class Type>
bool ofxInputField<Type>::keyPressedWhileEditing(ofKeyEventArgs& args) {
    // A field that is not being drawn lets keys pass and keeps its edit open.
    if (!editing_ || !takesInput()) return false;
    switch (args.key) {
        case OF_KEY_RETURN:
            commit();
            return true;
        case OF_KEY_ESC:
            // Escape commits the current value in place of the typed text; a number still goes
            // through the range limits in commit().
            edit_.reset(ofToString(parameter_.get()));
            commit();
            return true;
        case OF_KEY_BACKSPACE: edit_.eraseBeforeCaret(); break;
        case OF_KEY_DEL: edit_.eraseAfterCaret(); break;
        case OF_KEY_LEFT: edit_.caretLeft(); break;
        case OF_KEY_RIGHT: edit_.caretRight(); break;
        case OF_KEY_HOME: edit_.caretHome(); break;
        case OF_KEY_END: edit_.caretEnd(); break;
        default:
            // Control characters are not inserted, but the key still counts as handled, so the
            // app's own key listeners stay quiet during typing.
            if (args.codepoint >= 0x20 && args.codepoint != 0x7F) edit_.insert(args.codepoint);
            break;
    }
    setNeedsRedraw();
    return true;
}

template <class Type>
bool ofxInputField<Type>::mousePressedWhileEditing(ofMouseEventArgs& args) {
    if (!editing_ || !takesInput()) return false;
    if (contains(args.x, args.y)) {
        placeCaretAt(args.x);
        return true;
    }
    // The header's buttons and title take the press themselves; editing goes on.
    if (isOnHeader(args.x, args.y)) return false;
    // Written before the press travels on, so whatever it triggers already sees the typed value.
    commit();
    return false;  // the press goes on to whatever lies under it
}

template <class Type>
void ofxInputField<Type>::valueChanged(Type& value) {
    // A load while editing replaces the text being edited.
    if (editing_) edit_.reset(ofToString(value));
    setNeedsRedraw();
}

template <class Type>
void ofxInputField<Type>::commit() {
    // Closed before the parameter is set: set() runs valueChanged(), which would otherwise treat
    // this as a change from outside during an edit.
    editing_ = false;
    ofRemoveListener(ofEvents().keyPressed, this, &ofxInputField::keyPressedWhileEditing, OF_EVENT_ORDER_BEFORE_APP);
    ofRemoveListener(ofEvents().mousePressed, this, &ofxInputField::mousePressedWhileEditing, editing_press_priority);
    setNeedsRedraw();
    // Copied, because a listener run by set() may start another edit and overwrite edit_.
    const std::string text = edit_.text();
    if constexpr (std::is_same_v<Type, std::string>) {
        parameter_.set(text);
    } else {
        const auto typed = gui_text::read_typed_integer(text);
        // Text without a leading number leaves the parameter alone, and the row shows its old
        // value again.
        if (!typed) return;
        const long long lowest = parameter_.getMin();
        const long long highest = parameter_.getMax();
        // Limited as long long before the cast, so a huge entry cannot wrap: in a range of 0 to
        // 100, 99999999999 gives 100 and -5 gives 0.
        parameter_.set(static_cast<Type>(std::max(lowest, std::min(highest, *typed))));
    }
}

template <class Type>
float ofxInputField<Type>::textLeft() const {
    // One padding before the name and two after it, so the text box starts further right for a
    // longer name.
    return getX() + gui_theme::text_padding + ofGetTextWidth(getName()) + 2 * gui_theme::text_padding;
}

template <class Type>
void ofxInputField<Type>::placeCaretAt(float mouse_x) {
    const std::string& text = edit_.text();
    // The same edges as in render(), so that the range found here is the one being shown.
    const float box_width = getX() + getWidth() - gui_theme::text_padding - textLeft();
    const VisibleRange range = visible_range(text, edit_.caret(), box_width);
    const float left = textLeft();
    // The nearest character boundary wins, and a tie keeps the left one. With characters 10 wide,
    // a click 14 right of the text's start is 14, 4 and 6 away from the first three boundaries, so
    // the caret goes after the first character.
    std::size_t best = range.first;
    float best_distance = std::abs(mouse_x - left);
    for (std::size_t offset = next_character_boundary(text, range.first); offset <= range.last;
         offset = next_character_boundary(text, offset)) {
        const float distance = std::abs(mouse_x - (left + width_of(text, range.first, offset)));
        if (distance < best_distance) {
            best = offset;
            best_distance = distance;
        }
        // At the end of the text the next boundary is the same offset again, so the loop would not
        // end without this.
        if (offset == text.size()) break;
    }
    edit_.setCaret(best);
    setNeedsRedraw();
}

template <class Type>
void ofxInputField<Type>::render() {
    // draw() has already recorded the frame by now, so a hidden entry is ready for input as soon
    // as it opens.
    if (shown_only_while_editing_ && !editing_) return;
    using namespace gui_theme;
    draw_filled_rectangle(row_background, getX() + 1, getY() + 1, getWidth() - 2, getHeight() - 2);
    set_colour(label_text);
    draw_text(getName(), getX() + text_padding, getY(), getHeight());

    const float left = textLeft();
    const float right = getX() + getWidth() - text_padding;
    const float box_width = std::max(right - left, 0.0f);
    if (!editing_) {
        const std::string value = ofToString(parameter_.get());
        // Passing the end as the caret makes a value that is too long show its tail.
        const VisibleRange range = visible_range(value, value.size(), box_width);
        set_colour(value_text);
        draw_text_right_aligned(value.substr(range.first, range.last - range.first), right, getY(), getHeight());
        return;
    }

    draw_filled_rectangle(edit_background, left - 2, getY() + 2, box_width + 4, getHeight() - 4);
    const std::string& text = edit_.text();
    const VisibleRange range = visible_range(text, edit_.caret(), box_width);
    set_colour(edit_text);
    draw_text(text.substr(range.first, range.last - range.first), left, getY(), getHeight());
    // The visible range never starts after the caret, so the length measured here cannot be
    // negative.
    const float caret_x = left + width_of(text, range.first, edit_.caret());
    ofSetLineWidth(1);
    ofDrawLine(caret_x, getY() + 3, caret_x, getY() + getHeight() - 3);
}

template <class Type>
ofParameterGroup ofxInputField<Type>::parametersForFile() {
    return groupHolding(parameter_);
}

// The template's members are defined in this file, so a further type needs its own line here; any
// type but std::string is read as an integer.
template class ofxInputField<int>;
template class ofxInputField<std::string>;
