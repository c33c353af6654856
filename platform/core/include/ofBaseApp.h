#pragma once
// The application object the runner drives. The event-argument overloads are what the runner
// attaches to the window's events; each forwards to its plain callback.

#include "ofEvents.h"

class ofBaseApp {
public:
    virtual ~ofBaseApp() = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int /*w*/, int /*h*/) {}
    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}
    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseScrolled(int /*x*/, int /*y*/, float /*scrollX*/, float /*scrollY*/) {}
    virtual void mouseEntered(int /*x*/, int /*y*/) {}
    virtual void mouseExited(int /*x*/, int /*y*/) {}

    virtual void setup(ofEventArgs&) { setup(); }
    virtual void update(ofEventArgs&) { update(); }
    virtual void draw(ofEventArgs&) { draw(); }
    virtual void exit(ofEventArgs&) { exit(); }
    virtual void windowResized(ofResizeEventArgs& resize) { windowResized(resize.width, resize.height); }
    virtual void keyPressed(ofKeyEventArgs& key) { keyPressed(key.key); }
    virtual void keyReleased(ofKeyEventArgs& key) { keyReleased(key.key); }
    virtual void mouseMoved(ofMouseEventArgs& mouse) { mouseMoved(int(mouse.x), int(mouse.y)); }
    virtual void mouseDragged(ofMouseEventArgs& mouse) { mouseDragged(int(mouse.x), int(mouse.y), mouse.button); }
    virtual void mousePressed(ofMouseEventArgs& mouse) { mousePressed(int(mouse.x), int(mouse.y), mouse.button); }
    virtual void mouseReleased(ofMouseEventArgs& mouse) { mouseReleased(int(mouse.x), int(mouse.y), mouse.button); }
    virtual void mouseScrolled(ofMouseEventArgs& mouse) {
        mouseScrolled(int(mouse.x), int(mouse.y), mouse.scrollX, mouse.scrollY);
    }
    virtual void mouseEntered(ofMouseEventArgs& mouse) { mouseEntered(int(mouse.x), int(mouse.y)); }
    virtual void mouseExited(ofMouseEventArgs& mouse) { mouseExited(int(mouse.x), int(mouse.y)); }
};
