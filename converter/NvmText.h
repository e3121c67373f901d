#pragma once
// The NVM file at byte level: its lines, and numbers in C syntax where a
// malformed, empty or missing piece reads as 0 and is never an error.
#include <cstddef>
#include <string_view>

namespace nvm {

// Successive lines of a text. A line is returned without its line feed (and
// without a carriage return before it); past the end, lines read as empty.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : m_text(text) {}

    std::string_view next();
    bool atEnd() const { return m_position >= m_text.size(); }
    std::size_t remainingBytes() const { return atEnd() ? 0 : m_text.size() - m_position; }
    std::size_t position() const { return m_position; }
    void rewind(std::size_t position) { m_position = position; }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

bool isWhiteSpace(char c);

// Surrounding white space is ignored; anything else that is not wholly one
// number gives 0 (also numbers out of the type's range).
double toReal(std::string_view piece);
float toFloat(std::string_view piece);
int toInt(std::string_view piece);

// The piece that starts at `from` and ends before the next separator (or the
// end of line); `from` moves past that separator. From the end of the line on,
// pieces are empty.
std::string_view nextPiece(std::string_view line, std::size_t &from, bool (*isSeparator)(char));

bool isBlank(char c);

}
