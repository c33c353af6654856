#pragma once
// Immediate-mode drawing in window coordinates (origin top-left, y down). Without a window
// (ofHasWindow() false) every call keeps its state but draws nothing, so panels and images can
// be exercised headless.

#include <string>

void ofBackground(int r, int g, int b, int a = 255);
void ofBackground(int grey);
void ofSetColor(int r, int g, int b);
void ofSetColor(int r, int g, int b, int a);
void ofSetColor(int grey);
void ofFill();
void ofNoFill();
bool ofGetFill();
void ofSetLineWidth(float width);

void ofDrawRectangle(float x, float y, float width, float height);
void ofDrawLine(float x1, float y1, float x2, float y2);

// A polyline through the vertices given between begin and end; closed when asked.
void ofBeginShape();
void ofVertex(float x, float y);
void ofEndShape(bool close = false);

void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0);
void ofScale(float x, float y, float z = 1);

void ofPushStyle();
void ofPopStyle();

// Text in the current colour with its baseline at y, in the platform's user-interface font.
void ofDrawBitmapString(const std::string& text, float x, float y);
// The width and height in pixels that ofDrawBitmapString gives the text.
float ofGetTextWidth(const std::string& text);
float ofGetTextLineHeight();
