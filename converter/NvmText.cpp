#include "NvmText.h"

#include <charconv>
#include <cstring>

namespace nvm {

std::string_view LineCursor::next()
{
    if (atEnd())
        return {};
    const std::size_t start = m_position;
    const void *feed = std::memchr(m_text.data() + start, '\n', m_text.size() - start);
    const std::size_t end = feed ? std::size_t(static_cast<const char *>(feed) - m_text.data()) : m_text.size();
    m_position = end + 1;
    std::string_view line = m_text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isBlank(char c)
{
    return c == ' ';
}

namespace {

std::string_view trimmed(std::string_view piece)
{
    while (!piece.empty() && isWhiteSpace(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && isWhiteSpace(piece.back()))
        piece.remove_suffix(1);
    // C syntax allows a plus sign, which from_chars does not take.
    if (piece.size() > 1 && piece.front() == '+' && piece[1] != '-' && piece[1] != '+')
        piece.remove_prefix(1);
    return piece;
}

template <class Number>
Number parsed(std::string_view piece)
{
    piece = trimmed(piece);
    Number value = 0;
    const std::from_chars_result result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return result.ec == std::errc() && result.ptr == piece.data() + piece.size() ? value : Number(0);
}

}

double toReal(std::string_view piece)
{
    return parsed<double>(piece);
}

float toFloat(std::string_view piece)
{
    return parsed<float>(piece);
}

int toInt(std::string_view piece)
{
    return parsed<int>(piece);
}

std::string_view nextPiece(std::string_view line, std::size_t &from, bool (*isSeparator)(char))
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

}
