// The user-interface font: DejaVu Sans rasterised once by stb_truetype into an alpha atlas,
// drawn as one textured quad per glyph in the current colour.

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "ofAppRunner.h"
#include "ofCoreInternal.h"
#include "ofGraphics.h"
#include "ofLog.h"

namespace {

// Height from the highest ascender to the lowest descender; DejaVu Sans then has an em of
// about 12 pixels, the size panel labels are read at.
constexpr float kPixelHeight = 14.0f;
constexpr int kFirstCodepoint = 32;   // space
// Added to the first codepoint this gives 256, so the table covers codes 32 to 255, and 'A' (65)
// sits in slot 33.
constexpr int kCodepointCount = 224;  // printable ASCII and Latin-1
// The whole glyph range has to fit in this area. A larger pixel height may need a larger atlas,
// because a bake that does not fit leaves the program without text.
constexpr int kAtlasWidth = 512;
constexpr int kAtlasHeight = 256;
constexpr char32_t kReplacement = U'?';

// The atlas bytes stay in memory after the upload, so the texture can be made again once it has
// been released. A texture_id of 0 means that no texture exists yet.
struct BakedFont {
    std::array<stbtt_bakedchar, kCodepointCount> glyphs{};
    std::vector<unsigned char> atlas;
    float line_height = 0;
    unsigned int texture_id = 0;
};

std::optional<BakedFont> bake_font() {
    std::ifstream file(KZ_FONT_PATH, std::ios::binary);
    const std::vector<unsigned char> font_data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    stbtt_fontinfo info;
    // A file that cannot be opened gives an empty vector, which must be ruled out before
    // stb_truetype reads the header. The info structure keeps a pointer into font_data, so it must
    // not outlive this function.
    if (font_data.empty() || !stbtt_InitFont(&info, font_data.data(), stbtt_GetFontOffsetForIndex(font_data.data(), 0))) {
        ofLogError("ofBitmapFont") << "cannot read the font file " << KZ_FONT_PATH << "; text is not drawn";
        return std::nullopt;
    }
    BakedFont font;
    font.atlas.assign(std::size_t(kAtlasWidth) * kAtlasHeight, 0);
    // A positive result is the first unused atlas row. Zero or a negative number means that some
    // glyphs found no room, and then the whole font is refused.
    if (stbtt_BakeFontBitmap(font_data.data(), 0, kPixelHeight, font.atlas.data(), kAtlasWidth, kAtlasHeight,
                             kFirstCodepoint, kCodepointCount, font.glyphs.data()) <= 0) {
        ofLogError("ofBitmapFont") << "the font's glyphs do not fit the atlas; text is not drawn";
        return std::nullopt;
    }
    int ascent = 0, descent = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &line_gap);
    // The descent is negative, so subtracting it adds to the height. Ascent minus descent scales
    // to exactly 14 pixels, and the line gap comes on top. Rounding keeps later lines on whole
    // pixels.
    font.line_height = std::round(float(ascent - descent + line_gap) * stbtt_ScaleForPixelHeight(&info, kPixelHeight));
    return font;
}

// Built on first use, from any thread, so that text can be measured without a window.
std::optional<BakedFont>& font() {
    // A failed bake is kept as well, so the error is logged once and the file is not tried again.
    static std::optional<BakedFont> baked = bake_font();
    return baked;
}

// Decodes UTF-8; a malformed sequence reads as one replacement character per byte.
std::u32string decode_utf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the sequence length, and 0 marks a byte that cannot
        // start one. For the bytes C3 A9 the length is 2, the lead leaves 3, and (3 << 6) | 0x29
        // gives 0xE9.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t codepoint = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length test keeps a sequence cut off by the end of the text from being read past it.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next >> 6) == 0x2;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        out.push_back(valid ? codepoint : kReplacement);
        // After a fault only one byte is skipped, so C3 41 gives '?' and then 'A' instead of
        // losing the letter.
        i += valid ? std::size_t(length) : 1;
    }
    return out;
}

// The result is within 0 to 223 for any input, so callers index the glyph table without a check.
// Control codes such as tab also become '?', which is why callers handle the newline first.
int glyph_index(char32_t codepoint) {
    if (codepoint < char32_t(kFirstCodepoint) || codepoint >= char32_t(kFirstCodepoint + kCodepointCount) ||
        (codepoint >= 0x7F && codepoint < 0xA0)) {
        codepoint = kReplacement;
    }
    return int(codepoint) - kFirstCodepoint;
}

// Needs a current GL context. The first call uploads the atlas and leaves no texture bound, so the
// caller has to bind the returned id itself.
unsigned int atlas_texture(BakedFont& baked) {
    if (baked.texture_id != 0) return baked.texture_id;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Glyphs are placed on whole pixels and drawn at their baked size, so nearest is exact.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Atlas rows follow each other without padding. An alignment of 1 fits any atlas width, while
    // the default of 4 would fit only multiples of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kAtlasWidth, kAtlasHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, baked.atlas.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    baked.texture_id = id;
    return id;
}

}  // namespace

void of_core_internal::releaseSharedGLObjects() {
    auto& baked = font();
    if (!baked || baked->texture_id == 0) return;
    const GLuint id = baked->texture_id;
    glDeleteTextures(1, &id);
    // With the id back at 0 a second release does nothing, and a later draw uploads the atlas
    // again.
    baked->texture_id = 0;
}

// The y coordinate is the baseline of the first line, not its top, so most of a glyph lies above
// it.
void ofDrawBitmapString(const std::string& text, float x, float y) {
    auto& baked = font();
    if (!baked || !ofHasWindow() || text.empty()) return;
    of_core_internal::applyCurrentColor();
    glEnable(GL_TEXTURE_2D);
    // The upload happens here at the latest, because textures cannot be created or bound between
    // glBegin and glEnd.
    glBindTexture(GL_TEXTURE_2D, atlas_texture(*baked));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    float pen_x = std::round(x);
    float pen_y = std::round(y);
    for (const char32_t codepoint : decode_utf8(text)) {
        if (codepoint == U'\n') {
            pen_x = std::round(x);
            pen_y += baked->line_height;
            continue;
        }
        stbtt_aligned_quad quad;
        // Moves pen_x on by the glyph's advance and leaves pen_y alone. The final 1 selects OpenGL
        // pixel placement, without the half-pixel shift of older Direct3D.
        stbtt_GetBakedQuad(baked->glyphs.data(), kAtlasWidth, kAtlasHeight, glyph_index(codepoint), &pen_x, &pen_y,
                           &quad, 1);
        const auto top_left = of_core_internal::toWindow(quad.x0, quad.y0);
        const auto bottom_right = of_core_internal::toWindow(quad.x1, quad.y1);
        glTexCoord2f(quad.s0, quad.t0);
        glVertex2f(top_left.x, top_left.y);
        glTexCoord2f(quad.s1, quad.t0);
        glVertex2f(bottom_right.x, top_left.y);
        glTexCoord2f(quad.s1, quad.t1);
        glVertex2f(bottom_right.x, bottom_right.y);
        glTexCoord2f(quad.s0, quad.t1);
        glVertex2f(top_left.x, bottom_right.y);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

float ofGetTextWidth(const std::string& text) {
    const auto& baked = font();
    if (!baked) return 0;
    float widest = 0, line = 0;
    for (const char32_t codepoint : decode_utf8(text)) {
        if (codepoint == U'\n') {
            line = 0;
            continue;
        }
        // Adds the same advances that drawing uses, so measured and drawn widths agree before any
        // scaling.
        line += baked->glyphs[std::size_t(glyph_index(codepoint))].xadvance;
        widest = std::max(widest, line);
    }
    return std::ceil(widest);
}

float ofGetTextLineHeight() {
    const auto& baked = font();
    return baked ? baked->line_height : 0;
}
