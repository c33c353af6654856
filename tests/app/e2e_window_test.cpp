// What the window shows, read back from the X server: the depth view, the zones' outlines, the
// selected zone's detail and panel, the application panel alone while drawing is off, and which
// zone a click on the zone panels' common place reaches.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.h"

namespace {

using namespace app_harness;
using window_harness::grey;
using window_harness::kBackground;

constexpr FramePixel kBlack{0, 0, 0};
constexpr FramePixel kWhite{255, 255, 255};
constexpr FramePixel kGreen{0, 255, 0};
constexpr FramePixel kRed{255, 0, 0};
constexpr FramePixel kBlobRectangle{221, 0, 204};
constexpr FramePixel kBlobContour{0, 255, 255};
constexpr FramePixel kPanelHeader{40, 70, 130};
constexpr FramePixel kPanelRow{45, 45, 45};
constexpr FramePixel kToggleOn{40, 170, 220};

// The depth scene and the grey levels the depth view shows for it.
constexpr std::uint16_t kFarMillimetres = 3500;  // grey 36, below every zone's band
constexpr int kFarGrey = 36;
constexpr int kNearGrey = 204;  // 1200 mm
constexpr int kMiddleGrey = 109;  // 2500 mm

// In image pixels: an L of 1200 mm inside zone 2 (one blob whose bounding rectangle is larger
// than the blob), a 2500 mm box inside zone 1, and a corner without readings.
const std::vector<DepthBox> kBoxes{
    {451, 281, 60, 80, 1200},
    {451, 281, 100, 20, 1200},
    {100, 60, 100, 80, 2500},
    {580, 420, 60, 60, 0},
};

// The toggle rows' boxes: draw_enabled in the application panel, enable in the zone panel.
constexpr int kDrawEnabledRowX = 110, kDrawEnabledRowY = 37;
constexpr int kEnableRowX = 110, kEnableRowY = 427;
constexpr int kToggleBoxX = 20;

struct ZoneFile {
    int number;
    bool enabled;
    int offset_x, offset_y, crop_width, crop_height;
};

// Zones 1 to 4 are active; 5 has a file, but zone_ammount leaves it out.
// Outlines, in window pixels, columns and rows both ends included:
//   zone 1: (40, 20) 300 x 200  -> 240..389 x 20..119
//   zone 2: (401, 241) 161 x 181 -> 420..499 x 130..219 (odd values lose their half)
//   zone 3: (100, 300) 100 x 100 -> 270..319 x 160..209
//   zone 4: (-3, 400) 201 x 61   -> 219..318 x 210..239 (-3 halves to -1)
//   zone 5: default (0, 0) 320 x 480 -> 220..379 x 10..249, were it active
std::vector<ZoneFile> zone_files(bool zone_3_enabled) {
    return {
        {1, true, 40, 20, 300, 200},
        {2, true, 401, 241, 161, 181},
        {3, zone_3_enabled, 100, 300, 100, 100},
        {4, true, -3, 400, 201, 61},
        {5, true, 500, 0, 100, 100},
    };
}

struct Probe {
    int x, y;
    FramePixel colour;
    const char* what;
};

// Nothing is drawn over the depth view at these places but the zones' outlines.
const Probe kDepthView[] = {
    {225, 160, grey(kFarGrey), "the far background"},
    {460, 170, grey(kNearGrey), "the near L"},
    {295, 60, grey(kMiddleGrey), "the middle box"},
    {525, 235, kBlack, "no reading"},
    {539, 249, kBlack, "last pixel of the view"},
    {540, 100, kBackground, "right of the depth view"},
    {380, 250, kBackground, "below the depth view"},
    {380, 9, kBackground, "above the depth view"},
};

const Probe kGreenOutlines[] = {
    {240, 20, kGreen, "zone 1, top-left corner"},
    {389, 119, kGreen, "zone 1, bottom-right corner"},
    {300, 119, kGreen, "zone 1, bottom side"},
    {240, 70, kGreen, "zone 1, left side"},
    {241, 70, grey(kFarGrey), "zone 1, inside its left side"},
    {390, 70, grey(kFarGrey), "zone 1, right of its right side"},
    {219, 225, kGreen, "zone 4, left side, left of the depth view"},
    {318, 239, kGreen, "zone 4, bottom-right corner"},
    {260, 210, kGreen, "zone 4, top side"},
    {260, 225, grey(kFarGrey), "zone 4, inside"},
};

const Probe kZone2InGreen[] = {
    {420, 130, kGreen, "zone 2, top-left corner"},
    {499, 219, kGreen, "zone 2, bottom-right corner"},
};

const Probe kNoOutlineOfZones3And5[] = {
    {270, 160, grey(kFarGrey), "zone 3 (disabled), top-left corner"},
    {295, 160, grey(kFarGrey), "zone 3 (disabled), top side"},
    {220, 100, grey(kFarGrey), "zone 5 (inactive), left side"},
    {300, 249, grey(kFarGrey), "zone 5 (inactive), bottom side"},
};

// Zone 2 selected: its outline in red, its crop 161 x 181 stretched to 320 x 240 at (220, 400),
// its mask 161 x 181 at (640, 400), the L's bounding rectangle 100 x 80 from (690, 440).
const Probe kZone2Selected[] = {
    {420, 130, kRed, "zone 2's outline, top-left corner"},
    {499, 219, kRed, "zone 2's outline, bottom-right corner"},
    {460, 219, kRed, "zone 2's outline, bottom side"},
    {460, 131, grey(kFarGrey), "inside zone 2's outline"},
    {379, 506, grey(kNearGrey), "crop view, in the L"},
    {240, 599, grey(kFarGrey), "crop view, the far background"},
    {539, 639, grey(kFarGrey), "crop view, last pixel"},
    {540, 500, kBackground, "right of the crop view"},
    {300, 640, kBackground, "below the crop view"},
    {720, 490, kWhite, "mask view, in the L"},
    {650, 410, kBlack, "mask view, the far background"},
    {800, 580, kBlack, "mask view, last pixel"},
    {770, 490, kBlack, "mask view, inside the bounding rectangle beside the L"},
    {789, 490, kBlobRectangle, "bounding rectangle, right side"},
    {770, 519, kBlobRectangle, "bounding rectangle, bottom side"},
    {690, 480, kBlobContour, "the L's contour, left side"},
    {749, 490, kBlobContour, "the L's contour, inner right side"},
    {801, 490, kBackground, "right of the mask view"},
    {700, 581, kBackground, "below the mask view"},
    {100, 402, kPanelHeader, "the zone panel's header"},
    {kToggleBoxX, kEnableRowY, kToggleOn, "the zone panel's enable toggle, on"},
};

// Where the selected zone's detail and panel would be.
const Probe kNoDetailAndNoZonePanel[] = {
    {220, 400, kBackground, "crop view's place"},
    {379, 506, kBackground, "crop view's middle"},
    {640, 400, kBackground, "mask view's place"},
    {720, 490, kBackground, "mask view's middle"},
    {10, 400, kBackground, "zone panel's corner"},
    {100, 402, kBackground, "zone panel's header"},
    {kToggleBoxX, kEnableRowY, kBackground, "zone panel's enable toggle"},
};

const Probe kApplicationPanel[] = {
    {100, 12, kPanelHeader, "the application panel's header"},
    {600, 100, kBackground, "between the depth and the colour view"},
    {700, 300, kBackground, "below the colour view"},
    {100, 700, kBackground, "below the zone panel"},
    {900, 700, kBackground, "bottom-right"},
};

// Drawing off: nothing of the depth view, the outlines or the detail.
const Probe kNothingButTheApplicationPanel[] = {
    {220, 10, kBackground, "depth view's first pixel"},
    {460, 170, kBackground, "depth view's middle"},
    {240, 20, kBackground, "zone 1's outline"},
    {420, 130, kBackground, "zone 2's outline"},
    {219, 225, kBackground, "zone 4's outline"},
    {kToggleBoxX, kDrawEnabledRowY, kPanelRow, "the draw_enabled toggle, off"},
};

template <std::size_t N>
void expect_probes(const SavedFrame& frame, const Probe (&probes)[N]) {
    for (const Probe& probe : probes)
        EXPECT_EQ(frame.at(probe.x, probe.y), probe.colour) << probe.what << " at (" << probe.x << ", " << probe.y << ")";
}

class WindowContent : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x_server_.problem().empty()) << x_server_.problem(); }

    // The settings a run starts from; the sender goes to a receiver of the test's own, so no
    // other test's receiver can get its messages.
    void install(const std::string& selected_zone, const std::string& draw_enabled, bool zone_3_enabled = false) {
        installation_.write_data_file("velmora_settings.json",
                                      application_settings({{"draw_enabled", draw_enabled},
                                                            {"osc_port", std::to_string(receiver_.port())},
                                                            {"selected_zone", selected_zone},
                                                            {"zone_ammount", "4"}}));
        for (const ZoneFile& zone : zone_files(zone_3_enabled)) {
            const std::string name = "0_" + std::to_string(zone.number);
            installation_.write_data_file("change_me/" + name + ".json",
                                          zone_settings(name, {{"enable", zone.enabled ? "1" : "0"},
                                                               {"offset_x", std::to_string(zone.offset_x)},
                                                               {"offset_y", std::to_string(zone.offset_y)},
                                                               {"crop_width", std::to_string(zone.crop_width)},
                                                               {"crop_height", std::to_string(zone.crop_height)}}));
        }
    }

    void start() {
        SimulatedKinect kinect;
        kinect.depth_scene = repeated_scene(depth_frame(kFarMillimetres, kBoxes));
        run_.emplace(installation_, x_server_, kinect);
        ASSERT_TRUE(run_->window()) << "no window:\n" << run_->process().standard_error();
    }

    // Waits until the window shows (x, y) in the colour, so that frames have been drawn since.
    void wait_for(int x, int y, FramePixel colour, const char* what) {
        ASSERT_TRUE(run_->wait_for_pixel(x, y, colour, 20s))
            << what << ": (" << x << ", " << y << ") never showed " << colour << "\n"
            << run_->process().standard_error();
    }

    // A panel drawn in the frame just shown still takes input, and right after the first frame
    // every zone panel counts as drawn: clicks on the zone panels' place wait this long first.
    static void wait_before_clicking_the_zone_panels() { std::this_thread::sleep_for(1s); }

    SavedFrame capture() {
        auto frame = run_->capture();
        EXPECT_TRUE(frame && frame->width() == 1024 && frame->height() == 768);
        return frame ? *frame : SavedFrame("");
    }

    PrivateXServer x_server_;
    Installation installation_;
    UdpReceiver receiver_;
    std::optional<AppRun> run_;
};

TEST_F(WindowContent, ShowsTheDepthViewTheOutlinesAndTheSelectedZonesDetail) {
    install("2", "1");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(wait_for(720, 490, kWhite, "zone 2's mask"));

    const SavedFrame frame = capture();
    expect_probes(frame, kDepthView);
    expect_probes(frame, kGreenOutlines);
    expect_probes(frame, kNoOutlineOfZones3And5);
    expect_probes(frame, kZone2Selected);
    expect_probes(frame, kApplicationPanel);
    EXPECT_EQ(frame.at(kToggleBoxX, kDrawEnabledRowY), kToggleOn) << "the draw_enabled toggle, on";
}

// A selection outside 1 to 16, none, or a zone that zone_ammount never let be set up: every
// enabled active zone in green, and neither detail nor zone panel.
class SelectingNoZone : public WindowContent, public ::testing::WithParamInterface<const char*> {};

TEST_P(SelectingNoZone, ShowsEveryOutlineInGreenAndNoDetail) {
    install(GetParam(), "1");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(wait_for(460, 170, grey(kNearGrey), "the depth view"));

    const SavedFrame frame = capture();
    expect_probes(frame, kDepthView);
    expect_probes(frame, kGreenOutlines);
    expect_probes(frame, kZone2InGreen);
    expect_probes(frame, kNoOutlineOfZones3And5);
    expect_probes(frame, kNoDetailAndNoZonePanel);
    expect_probes(frame, kApplicationPanel);
}

INSTANTIATE_TEST_SUITE_P(NothingSelected, SelectingNoZone, ::testing::Values("0", "6", "17", "-1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string value = info.param;
                             return value[0] == '-' ? "minus" + value.substr(1) : "zone" + value;
                         });

TEST_F(WindowContent, WithDrawingOffFromTheFileOnlyTheApplicationPanelShows) {
    install("2", "0");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(wait_for(100, 12, kPanelHeader, "the application panel"));
    // Frames go on; a later one still shows nothing else.
    std::this_thread::sleep_for(500ms);

    const SavedFrame frame = capture();
    expect_probes(frame, kNothingButTheApplicationPanel);
    expect_probes(frame, kNoDetailAndNoZonePanel);
    expect_probes(frame, kApplicationPanel);
}

TEST_F(WindowContent, DrawingTurnedOffByAClickLeavesTheZonePanelsOutOfReach) {
    install("2", "1");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(wait_for(420, 130, kRed, "zone 2's outline"));
    wait_before_clicking_the_zone_panels();

    ASSERT_TRUE(run_->click(kDrawEnabledRowX, kDrawEnabledRowY));
    ASSERT_NO_FATAL_FAILURE(wait_for(460, 170, kBackground, "the depth view gone"));
    const SavedFrame frame = capture();
    expect_probes(frame, kNothingButTheApplicationPanel);
    expect_probes(frame, kNoDetailAndNoZonePanel);
    expect_probes(frame, kApplicationPanel);

    // Zone 2's panel is not drawn now, so this press does not reach its enable toggle: once
    // drawing is back on, zone 2 still shows its outline and detail.
    wait_before_clicking_the_zone_panels();
    ASSERT_TRUE(run_->click(kEnableRowX, kEnableRowY));
    ASSERT_TRUE(run_->click(kDrawEnabledRowX, kDrawEnabledRowY));
    ASSERT_NO_FATAL_FAILURE(wait_for(460, 170, grey(kNearGrey), "the depth view back"));
    ASSERT_NO_FATAL_FAILURE(wait_for(720, 490, kWhite, "zone 2's mask back"));
    const SavedFrame back = capture();
    expect_probes(back, kGreenOutlines);
    expect_probes(back, kZone2Selected);
}

// A press on the zone panels' common place, at the zone panels' enable row. Input is handled in
// order, so once a later click on draw_enabled shows, the press has been handled.
class ZonePanelClick : public WindowContent {
protected:
    void press_enable_then_redraw() {
        wait_before_clicking_the_zone_panels();
        ASSERT_TRUE(run_->click(kEnableRowX, kEnableRowY));
        ASSERT_TRUE(run_->click(kDrawEnabledRowX, kDrawEnabledRowY));
        ASSERT_NO_FATAL_FAILURE(wait_for(460, 170, kBackground, "the depth view gone"));
        ASSERT_TRUE(run_->click(kDrawEnabledRowX, kDrawEnabledRowY));
        ASSERT_NO_FATAL_FAILURE(wait_for(460, 170, grey(kNearGrey), "the depth view back"));
    }
};

TEST_F(ZonePanelClick, WithNoZoneSelectedChangesNoZone) {
    install("0", "1", true);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(wait_for(295, 160, kGreen, "zone 3's outline"));
    ASSERT_NO_FATAL_FAILURE(press_enable_then_redraw());

    const SavedFrame frame = capture();
    expect_probes(frame, kGreenOutlines);
    expect_probes(frame, kZone2InGreen);
    EXPECT_EQ(frame.at(295, 160), kGreen) << "zone 3's outline, top side";
}

TEST_F(ZonePanelClick, WithZone3SelectedChangesZone3Only) {
    install("3", "1", true);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(wait_for(295, 160, kRed, "zone 3's outline"));
    ASSERT_NO_FATAL_FAILURE(press_enable_then_redraw());

    const SavedFrame frame = capture();
    EXPECT_EQ(frame.at(295, 160), grey(kFarGrey)) << "zone 3's outline, top side: gone";
    EXPECT_EQ(frame.at(270, 160), grey(kFarGrey)) << "zone 3's outline, top-left corner: gone";
    EXPECT_EQ(frame.at(kToggleBoxX, kEnableRowY), kPanelRow) << "zone 3's enable toggle, off";
    EXPECT_EQ(frame.at(100, 402), kPanelHeader) << "zone 3's panel, still drawn";
    expect_probes(frame, kGreenOutlines);
    expect_probes(frame, kZone2InGreen);
}

}  // namespace
