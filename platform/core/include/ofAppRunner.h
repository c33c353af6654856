#pragma once
// The window and the main loop.

#include <cstdint>
#include <string>

#include "ofBaseApp.h"

enum ofWindowMode {
    OF_WINDOW = 0,
    OF_FULLSCREEN = 1,
    OF_GAME_MODE = 2,
};

// Opens the run's window with an OpenGL 2.1 context and installs the exit and signal handling.
void ofSetupOpenGL(int width, int height, ofWindowMode mode);

// Takes ownership of the application and runs it until the window is closed, Escape reaches
// the runner, or a termination signal arrives; destroys it, then returns the status (0, or the
// signal's number).
int ofRunApp(ofBaseApp* app);

void ofSetWindowTitle(const std::string& title);
void ofSetFrameRate(int frames_per_second);
int ofGetWidth();
int ofGetHeight();
// True between ofSetupOpenGL and the end of the run: drawing then reaches a real context.
bool ofHasWindow();
