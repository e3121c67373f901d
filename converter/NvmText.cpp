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

// Most numbers in an NVM file are short plain decimals (-12.3456, 255). With at
// most 15 digits the digits form an exact double and 10^k (k <= 15) is exact
// too, so one division gives the correctly rounded value without the general
// conversion.
bool shortDecimal(std::string_view piece, double &value)
{
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = !piece.empty() && piece.front() == '-';
    std::size_t i = negative ? 1 : 0;
    std::uint64_t digits = 0;
    int digitCount = 0, fractionDigits = 0;
    bool point = false;
    for (; i < piece.size(); ++i) {
        const char c = piece[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + std::uint64_t(c - '0');
            ++digitCount;
            fractionDigits += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digitCount == 0 || digitCount > 15)
        return false;
    const double magnitude = fractionDigits == 0 ? double(digits) : double(digits) / powersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude;
    return true;
}

template <class Number>
Number parsed(std::string_view piece)
{
    Number value = 0;
    const std::from_chars_result result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return result.ec == std::errc() && result.ptr == piece.data() + piece.size() ? value : Number(0);
}

}

double toReal(std::string_view piece)
{
    piece = trimmed(piece);
    double value = 0;
    return shortDecimal(piece, value) ? value : parsed<double>(piece);
}

float toFloat(std::string_view piece)
{
    // Through double, as the toolkit's own conversion does; beyond float's range reads as 0.
    const double value = toReal(piece);
    return std::abs(value) <= double(std::numeric_limits<float>::max()) || std::isnan(value) ? float(value) : 0.0f;
}

int toInt(std::string_view piece)
{
    return parsed<int>(trimmed(piece));
}

}
