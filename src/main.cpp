#include "ofMain.h"
#include "ofApp.h"

int main() {
    ofSetupOpenGL(1024, 768, OF_WINDOW);
    // Value-initialised, so every count the zones keep starts at 0; the runner owns and
    // destroys it.
    ofRunApp(new ofApp());
    return 0;
}
