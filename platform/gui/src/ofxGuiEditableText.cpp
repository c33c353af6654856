/*
 * Edits UTF-8 text around a caret kept as a byte offset. Code points are encoded before insertion,
 * and caret moves skip continuation bytes, so a step covers a whole character. The erase methods
 * use those same moves to find how many bytes to remove.
 */
#include "ofxGuiEditableText.h"

#include <algorithm>

namespace ofx_gui_detail {
namespace {

// Continuation bytes look like 10xxxxxx: 0xA9 & 0xC0 gives 0x80, while the lead byte 0xC3 gives
// 0xC0.
bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::string utf8_of(std::uint32_t codepoint) {
    std::string bytes;
    const bool surrogate = codepoint >= 0xD800 && codepoint < 0xE000;
    if (surrogate) return bytes;  // no character of its own; it would make the text invalid UTF-8
    if (codepoint < 0x80) {
        bytes += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        // U+00E9 becomes 0xC3 0xA9: its top bits are 3 and its low six bits 0x29.
        bytes += static_cast<char>(0xC0 | (codepoint >> 6));
        bytes += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | (codepoint >> 12));
        bytes += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x110000) {
        bytes += static_cast<char>(0xF0 | (codepoint >> 18));
        bytes += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    // Still empty for values from 0x110000 up, so insert() then changes neither text nor caret.
    return bytes;
}

}  // namespace

std::size_t next_character_boundary(const std::string& text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    ++offset;
    while (offset < text.size() && is_continuation_byte(text[offset])) ++offset;
    return offset;
}

void EditableText::reset(const std::string& text) {
    text_ = text;
    caret_ = text_.size();
}

void EditableText::insert(std::uint32_t codepoint) {
    const std::string bytes = utf8_of(codepoint);
    text_.insert(caret_, bytes);
    caret_ += bytes.size();
}

void EditableText::eraseBeforeCaret() {
    if (caret_ == 0) return;
    const std::size_t end = caret_;
    caretLeft();
    text_.erase(caret_, end - caret_);
}

void EditableText::eraseAfterCaret() {
    if (caret_ == text_.size()) return;
    const std::size_t start = caret_;
    caretRight();
    text_.erase(start, caret_ - start);
    // caretRight() served only to find the end of the character; the caret itself stays where it
    // was.
    caret_ = start;
}

void EditableText::caretLeft() {
    if (caret_ == 0) return;
    --caret_;
    while (caret_ > 0 && is_continuation_byte(text_[caret_])) --caret_;
}

void EditableText::caretRight() { caret_ = next_character_boundary(text_, caret_); }

void EditableText::setCaret(std::size_t byte_offset) {
    // Clamped to the end first; an offset inside a character then moves back to its first byte.
    caret_ = std::min(byte_offset, text_.size());
    while (caret_ > 0 && caret_ < text_.size() && is_continuation_byte(text_[caret_])) --caret_;
}

}  // namespace ofx_gui_detail
