#include "NvmText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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
    Number value = 0;
    const std::from_chars_result result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return result.ec == std::errc() && result.ptr == piece.data() + piece.size() ? value : Number(0);
}

}

// Most numbers in an NVM file are short plain decimals (-12.3456, 255). With at
// most 15 digits the digits form an exact double and 10^k (k <= 15) is exact
// too, so one division gives the correctly rounded value without the general
// conversion.
const char *shortDecimal(const char *from, const char *end, double &value)
{
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = from != end && *from == '-';
    const char *at = negative ? from + 1 : from;
    const char *point = nullptr;
    std::uint64_t digits = 0;
    int digitCount = 0;
    for (; at != end && *at != ' '; ++at) {
        const unsigned digit = unsigned(static_cast<unsigned char>(*at)) - '0';
        if (digit < 10) {
            digits = digits * 10 + digit;
            ++digitCount;
        } else if (*at == '.' && !point) {
            point = at;
        } else {
            return nullptr;
        }
    }
    if (digitCount == 0 || digitCount > 15)
        return nullptr;
    const std::ptrdiff_t fractionDigits = point ? at - point - 1 : 0;
    const double magnitude = fractionDigits == 0 ? double(digits) : double(digits) / powersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude;
    return at;
}

double toReal(std::string_view piece)
{
    piece = trimmed(piece);
    const char *end = piece.data() + piece.size();
    double value = 0;
    return !piece.empty() && shortDecimal(piece.data(), end, value) == end ? value : parsed<double>(piece);
}

float realToFloat(double value)
{
    // Through double, as the toolkit's own conversion does.
    return std::abs(value) <= double(std::numeric_limits<float>::max()) || std::isnan(value) ? float(value) : 0.0f;
}

float toFloat(std::string_view piece)
{
    return realToFloat(toReal(piece));
}

int toInt(std::string_view piece)
{
    return parsed<int>(trimmed(piece));
}

double BlankPieces::real()
{
    if (m_from < m_line.size()) {
        double value = 0;
        if (const char *stop = shortDecimal(m_line.data() + m_from, m_line.data() + m_line.size(), value)) {
            m_from = std::size_t(stop - m_line.data()) + 1;
            return value;
        }
    }
    return toReal(nextPiece(m_line, m_from, isBlank));
}

int BlankPieces::integer()
{
    if (m_from < m_line.size()) {
        // Up to nine digits cannot overflow.
        const char *const start = m_line.data() + m_from, *const end = m_line.data() + m_line.size();
        const char *at = start;
        int value = 0;
        for (; at != end && at - start < 9 && unsigned(static_cast<unsigned char>(*at)) - '0' < 10u; ++at)
            value = value * 10 + (*at - '0');
        if (at != start && (at == end || *at == ' ')) {
            m_from = std::size_t(at - m_line.data()) + 1;
            return value;
        }
    }
    return toInt(nextPiece(m_line, m_from, isBlank));
}

}
