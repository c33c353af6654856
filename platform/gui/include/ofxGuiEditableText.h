#pragma once
// The text of a field being edited and the caret in it. The text is UTF-8; the caret always
// sits between two characters.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ofx_gui_detail {

// The offset just past the character that begins at the given byte offset; the text's size at
// most.
std::size_t next_character_boundary(const std::string& text, std::size_t offset);

class EditableText {
public:
    // Replaces the whole text; the caret goes to its end.
    void reset(const std::string& text);

    void insert(std::uint32_t codepoint);
    void eraseBeforeCaret();
    void eraseAfterCaret();
    void caretLeft();
    void caretRight();
    void caretHome() { caret_ = 0; }
    void caretEnd() { caret_ = text_.size(); }
    // Puts the caret on the character boundary at or before the given byte offset.
    void setCaret(std::size_t byte_offset);

    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }

private:
    std::string text_;
    std::size_t caret_ = 0;
};

}  // namespace ofx_gui_detail
