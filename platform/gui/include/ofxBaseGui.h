#pragma once
// What every panel and control shares: its place on screen, its drawing (which also decides
// whether it takes input), and loading and saving its parameters.

#include <cstdint>
#include <string>

#include "ofEvents.h"
#include "ofParameter.h"

class ofxBaseGui {
public:
    static constexpr float defaultWidth = 200;
    static constexpr float defaultHeight = 18;

    ofxBaseGui();
    virtual ~ofxBaseGui() = default;
    // Listeners hold the element's address, so it stays where it was made.
    ofxBaseGui(const ofxBaseGui&) = delete;
    ofxBaseGui& operator=(const ofxBaseGui&) = delete;

    virtual std::string getName() const = 0;

    // Records the current frame as the last one drawn, then renders.
    void draw();
    // True when the element was drawn in the current or the previous frame (before its first
    // draw: constructed then). Only such an element acts on the mouse and the keys.
    bool isGuiDrawing() const;

    // The element's parameters from and into a settings file, resolved against the data folder.
    void loadFromFile(const std::string& filename);
    void saveToFile(const std::string& filename);

    float getX() const { return x_; }
    float getY() const { return y_; }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    virtual void setPosition(float x, float y);
    void setSize(float width, float height);
    bool contains(float x, float y) const;

    // The element that holds this one (a control's panel), or none.
    ofxBaseGui* getParent() const { return parent_; }
    void setParent(ofxBaseGui* parent) { parent_ = parent; }

    // Input handed down by the panel holding the element; true when the element took it.
    virtual bool mousePressed(ofMouseEventArgs&) { return false; }
    virtual bool mouseDragged(ofMouseEventArgs&) { return false; }
    virtual bool mouseReleased(ofMouseEventArgs&) { return false; }
    virtual bool mouseScrolled(ofMouseEventArgs&) { return false; }

    // True when (x, y) lies on the header of the panel holding this element: the header's
    // buttons and title take such a press themselves.
    virtual bool isOnHeader(float x, float y) const;

protected:
    // This element and every element holding it count as drawing.
    bool takesInput() const;
    // What is shown changed: cached text and shapes are built again before the next render.
    void setNeedsRedraw() { needs_redraw_ = true; }

    virtual void generateDraw() {}
    virtual void render() = 0;
    // The parameters that the settings file holds for this element.
    virtual ofParameterGroup parametersForFile() = 0;
    // An unnamed group holding one control's parameter.
    static ofParameterGroup groupHolding(ofAbstractParameter& parameter);

private:
    float x_ = 0;
    float y_ = 0;
    float width_ = defaultWidth;
    float height_ = defaultHeight;
    ofxBaseGui* parent_ = nullptr;
    std::uint64_t last_drawn_frame_;
    bool needs_redraw_ = true;
};
