/*
 * Adds a load and a save button to the right end of the group's header. The group passes header
 * presses to setValue(), which handles the buttons and hands the rest back for minimizing and
 * dragging. A button first notifies its event, and a listener that returns true replaces the
 * default file access.
 */
#include "ofxPanel.h"

#include "gui_theme.h"

ofxPanel* ofxPanel::setup(const std::string& name, const std::string& filename, float x, float y) {
    ofxGuiGroup::setup(name, filename, x, y);
    return this;
}

void ofxPanel::setValue(ofMouseEventArgs& args) {
    const bool on_icon = args.x >= loadIconX();
    if (!on_icon) {
        ofxGuiGroup::setValue(args);
        return;
    }
    // A copy: a listener run by the load may set the panel up again with another file.
    const std::string filename = getFilename();
    ofEventArgs announcement;
    if (args.x < saveIconX()) {
        if (!loadPressedE.notify(this, announcement)) loadFromFile(filename);
    } else {
        if (!savePressedE.notify(this, announcement)) saveToFile(filename);
    }
}

void ofxPanel::renderHeader() {
    using namespace gui_theme;
    // Drawn first, because its background would cover the buttons.
    ofxGuiGroup::renderHeader();
    const float icon_height = headerHeight() - 4;
    draw_filled_rectangle(header_button, loadIconX() + 1, getY() + 2, iconWidth - 2, icon_height);
    draw_filled_rectangle(header_button, saveIconX() + 1, getY() + 2, iconWidth - 3, icon_height);
    set_colour(label_text);
    draw_text("LOAD", loadIconX() + 3, getY(), headerHeight());
    draw_text("SAVE", saveIconX() + 3, getY(), headerHeight());
}
