#pragma once
// Settings panels: toggles, integer sliders and text fields bound to parameters, with load and
// save to a JSON settings file.

#include "ofxBaseGui.h"
#include "ofxGuiGroup.h"
#include "ofxInputField.h"
#include "ofxPanel.h"
#include "ofxSlider.h"
#include "ofxToggle.h"
