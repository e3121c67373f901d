#include "NvmText.h"

#include <korm/NumberText.h>

#include <QtAlgorithms>
#include <QtEndian>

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
    return piece;
}

template <class Number>
Number parsed(std::string_view piece)
{
    Number value = 0;
    return korm::readCNumber(piece, value) == korm::NumberRead::Ok ? value : Number(0);
}

// Most numbers in an NVM file are short plain decimals (-12.3456, 255). With at
// most 15 digits the digits form an exact double and 10^k (k <= 15) is exact
// too, so one division gives the correctly rounded value without the general
// conversion.
constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::uint64_t integerPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
constexpr std::uint64_t everyByte = 0x0101010101010101;

double decimalValue(bool negative, std::uint64_t digits, std::ptrdiff_t fractionDigits)
{
    const double magnitude = fractionDigits == 0 ? double(digits) : double(digits) / powersOfTen[fractionDigits];
    return negative ? -magnitude : magnitude;
}

// The number formed by the first `count` (1 to 8) digit values of `values`,
// one per byte, the first in the lowest byte.
std::uint64_t leadingDigits(std::uint64_t values, int count)
{
    values <<= 8 * (8 - count); // the digits to the top, zeros (leading zeros) below
    values = (values * (1 + (10 << 8))) >> 8;
    values = ((values & 0x00ff00ff00ff00ff) * (1 + (100 << 16))) >> 16;
    return ((values & 0x0000ffff0000ffff) * (1 + (10000ull << 32))) >> 32;
}

// Eight bytes at a time: a decimal of at most seven characters after the sign
// whose blank lies within the eight bytes at `at`, which must all be readable.
// nullptr when the case is not that simple; the byte loop then decides.
const char *packedDecimal(bool negative, const char *at, double &value)
{
    const std::uint64_t values = qFromLittleEndian<std::uint64_t>(at) ^ (everyByte * '0');
    // The top bit of a byte is set unless its value is below 10. A carry out
    // of a byte comes only from a value above 0x88, neither point nor blank,
    // and spoils only later bytes: the number is refused at that byte.
    const std::uint64_t nonDigits = ((values + everyByte * 0x76) | values) & (everyByte * 0x80);
    if (nonDigits == 0)
        return nullptr;
    int end = qCountTrailingZeroBits(nonDigits) / 8;
    int point = -1;
    if (at[end] == '.') {
        const std::uint64_t later = nonDigits & (nonDigits - 1);
        if (later == 0)
            return nullptr;
        point = end;
        end = qCountTrailingZeroBits(later) / 8;
    }
    if (at[end] != ' ')
        return nullptr;
    const int wholeDigits = point < 0 ? end : point;
    const int fractionDigits = point < 0 ? 0 : end - point - 1;
    if (wholeDigits + fractionDigits == 0)
        return nullptr;
    std::uint64_t digits = wholeDigits == 0 ? 0 : leadingDigits(values, wholeDigits);
    if (fractionDigits > 0)
        digits = digits * integerPowersOfTen[fractionDigits] + leadingDigits(values >> (8 * (point + 1)), fractionDigits);
    value = decimalValue(negative, digits, fractionDigits);
    return at + end;
}

}

const char *shortDecimal(const char *from, const char *end, double &value)
{
    const bool negative = from != end && *from == '-';
    const char *at = negative ? from + 1 : from;
    if (end - at >= 8) {
        if (const char *stop = packedDecimal(negative, at, value))
            return stop;
    }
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
    value = decimalValue(negative, digits, point ? at - point - 1 : 0);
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
