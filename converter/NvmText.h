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

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

// Surrounding white space is ignored; anything else that is not wholly one
// number gives 0 (also numbers out of the type's range).
double toReal(std::string_view piece);
float toFloat(std::string_view piece);
int toInt(std::string_view piece);

// A real as toFloat keeps it: beyond float's range it reads as 0.
float realToFloat(double value);

// Reads the short plain decimal (a minus sign, at most 15 digits, at most one
// point) that runs from `from` up to a blank or `end`. Returns where it
// stopped, or nullptr when the text there is anything else.
const char *shortDecimal(const char *from, const char *end, double &value);

// The pieces of a line cut at single blanks, read in one forward pass. The
// plain numbers that make up nearly every file are converted on the way;
// anything else goes through toReal and toInt, so each piece reads exactly as
// nextPiece and those would read it.
class BlankPieces {
public:
    explicit BlankPieces(std::string_view line) : m_line(line) {}

    double real();
    int integer();
    // One past the blank after the last piece read, as nextPiece's `from`.
    std::size_t position() const { return m_from; }

private:
    std::string_view m_line;
    std::size_t m_from = 0;
};

// The piece that starts at `from` and ends before the next separator (or the
// end of line); `from` moves past that separator. From the end of the line on,
// pieces are empty.
template <class Separator>
std::string_view nextPiece(std::string_view line, std::size_t &from, Separator isSeparator)
{
    if (from >= line.size()) {
        from = line.size() + 1;
        return {};
    }
    std::size_t end = from;
    while (end < line.size() && !isSeparator(line[end]))
        ++end;
    const std::string_view piece = line.substr(from, end - from);
    from = end + 1;
    return piece;
}

// Separators, as objects so that nextPiece inlines them.
inline constexpr auto isBlank = [](char c) { return c == ' '; };
inline constexpr auto isWhiteSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
};

}
