// Without a window: text can be measured (panels lay themselves out before the first frame) and
// textures keep their size and warn when drawn unallocated.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofTexture.h"
#include "support/log_capture.h"

namespace {

using test_support::LogCapture;
using test_support::LogLine;

TEST(TextMetrics, MeasuresWithoutAWindow) {
    ASSERT_FALSE(ofHasWindow());
    EXPECT_EQ(ofGetTextWidth(""), 0);
    const float line_height = ofGetTextLineHeight();
    EXPECT_GE(line_height, 12);
    EXPECT_LE(line_height, 18);
    // A longer text is wider; the widest line of several sets the width.
    EXPECT_LT(ofGetTextWidth("zone"), ofGetTextWidth("zone_ammount"));
    EXPECT_EQ(ofGetTextWidth("id\nzone_ammount"), ofGetTextWidth("zone_ammount"));
    EXPECT_LT(ofGetTextWidth("near_threshold 255"), 180) << "a row label must fit a 200-pixel panel";
}

TEST(TextMetrics, MeasuresCharactersOutsideTheFontAsAReplacement) {
    EXPECT_EQ(ofGetTextWidth("\xE2\x82\xAC"), ofGetTextWidth("?"));  // the euro sign
    EXPECT_EQ(ofGetTextWidth("\xFF"), ofGetTextWidth("?"));          // a malformed byte
    EXPECT_EQ(ofGetTextWidth("\xC3\xA9"), ofGetTextWidth("e"));  // e acute is in the font, as wide as e
}

TEST(TextureWithoutWindow, KeepsItsSizeAndWarnsOnlyWhenDrawnUnallocated) {
    LogCapture log;

    ofTexture texture;
    texture.draw(0, 0, 10, 10);
    const std::array<std::uint8_t, 6> pixels{1, 2, 3, 4, 5, 6};
    texture.loadData(pixels.data(), 3, 2, 1);
    EXPECT_TRUE(texture.isAllocated());
    EXPECT_EQ(texture.getWidth(), 3);
    EXPECT_EQ(texture.getHeight(), 2);
    texture.draw(0, 0, 10, 10);
    texture.clear();
    texture.draw(0, 0, 10, 10);

    const LogLine warning{OF_LOG_WARNING, "ofGLRenderer", "draw(): texture is not allocated"};
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{warning, warning}));
}

}  // namespace
