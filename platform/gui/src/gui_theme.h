#pragma once
// The panels' colours and text placement, shared by every control.

#include <string>

namespace gui_theme {

struct Colour {
    int r;
    int g;
    int b;
};

inline constexpr Colour panel_border{120, 120, 120};
inline constexpr Colour header_background{40, 70, 130};
inline constexpr Colour header_button{70, 105, 170};
inline constexpr Colour row_background{45, 45, 45};
inline constexpr Colour fill{40, 170, 220};
inline constexpr Colour edit_background{235, 235, 235};
inline constexpr Colour edit_text{10, 10, 10};
inline constexpr Colour label_text{235, 235, 235};
inline constexpr Colour value_text{255, 230, 140};

inline constexpr float text_padding = 4;

void set_colour(Colour colour);
void draw_filled_rectangle(Colour colour, float x, float y, float width, float height);

// Text with its baseline placed so that it sits in the middle of a row.
float text_baseline(float row_y, float row_height);
void draw_text(const std::string& text, float x, float row_y, float row_height);
// Text ending at right_x.
void draw_text_right_aligned(const std::string& text, float right_x, float row_y, float row_height);

}  // namespace gui_theme
