/*
 * Converts tokens to numbers and splits lines into words. Floating-point tokens first try
 * plainDecimal() and fall back to readCNumber(); integers go straight to the latter. Words moves a
 * view along the text without copying, so the words it yields live only as long as that text.
 */
#include "TextNumber.h"

#include "ByteInput.h"

#include <korm/NumberText.h>

#include <cstdint>
#include <limits>
#include <type_traits>

namespace korm {

namespace {

// Beyond the type's range C gives infinity, below it zero.
template <class T>
T outOfRange(std::string_view token)
{
    // The exponent's sign tells the two cases apart: "1e-400" becomes 0 and "-1e400" becomes
    // negative infinity.
    const size_t e = token.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < token.size() && token[e + 1] == '-')
        return T(0);
    return token.front() == '-' ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
}

// Plain decimals ("-12.5", "3") are nearly all of a mesh file. When the
// digits as a whole number and the power of ten are both exact in T, one
// division rounds correctly, so the value equals the general reader's and is
// found at a fraction of its cost. False for anything else.
template <class T>
bool plainDecimal(std::string_view token, T &value)
{
    constexpr bool isFloat = std::is_same_v<T, float>;
    // Whole numbers up to these powers of two are exact in float and double.
    constexpr uint64_t exactWhole = isFloat ? uint64_t(1) << 24 : uint64_t(1) << 53;
    static constexpr T powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // The largest exact powers of ten are 1e10 in float and 1e22 in double, so the fraction may
    // have at most 10 or 22 digits.
    constexpr size_t exactPowers = isFloat ? 11 : 23;
    const char *p = token.data();
    const char *const end = p + token.size();
    const bool negative = p < end && *p == '-';
    p += negative;
    uint64_t whole = 0;
    size_t digits = 0, fraction = 0;
    const char *const intStart = p;
    // Nineteen digits always fit in uint64_t. The limit is shared with the fraction, and a longer
    // number leaves p short of end and is rejected below.
    for (; p < end && unsigned(*p - '0') < 10 && digits < 19; ++p, ++digits)
        whole = whole * 10 + uint64_t(*p - '0');
    // Forms such as ".5", and "5." further down, are left to the general reader.
    if (p == intStart)
        return false;
    if (p < end && *p == '.') {
        const char *const fractionStart = ++p;
        for (; p < end && unsigned(*p - '0') < 10 && digits < 19; ++p, ++digits)
            whole = whole * 10 + uint64_t(*p - '0');
        fraction = size_t(p - fractionStart);
        if (fraction == 0)
            return false;
    }
    if (p != end || whole > exactWhole || fraction >= exactPowers)
        return false;
    // "-12.5" arrives as whole 125 with one fraction digit: 125 / 10 is 12.5, then negated.
    // Applying the sign last also keeps "-0" a negative zero.
    const T magnitude = T(whole) / powers[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

template <class T>
bool parsed(std::string_view token, T &value)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (plainDecimal(token, value))
            return true;
    }
    const NumberRead read = readCNumber(token, value);
    if constexpr (std::is_floating_point_v<T>) {
        // Only floating-point types accept an out-of-range number; for int64_t it counts as a
        // failure.
        if (read == NumberRead::OutOfRange) {
            value = outOfRange<T>(token);
            return true;
        }
    }
    return read == NumberRead::Ok;
}

}

bool parseNumber(std::string_view token, float &value)
{
    return parsed(token, value);
}

bool parseNumber(std::string_view token, double &value)
{
    return parsed(token, value);
}

bool parseNumber(std::string_view token, int64_t &value)
{
    return parsed(token, value);
}

// On failure word keeps its old value, so callers must check the result.
bool Words::next(std::string_view &word)
{
    size_t start = 0;
    while (start < rest_.size() && isBlank(rest_[start]))
        ++start;
    if (start == rest_.size()) {
        rest_ = {};
        return false;
    }
    size_t stop = start;
    while (stop < rest_.size() && !isBlank(rest_[stop]))
        ++stop;
    word = rest_.substr(start, stop - start);
    rest_.remove_prefix(stop);
    return true;
}

// Trims the ends but keeps inner blanks, and does not consume anything: "  made by  hand " gives
// "made by  hand".
std::string_view Words::rest() const
{
    std::string_view r = rest_;
    while (!r.empty() && isBlank(r.front()))
        r.remove_prefix(1);
    while (!r.empty() && isBlank(r.back()))
        r.remove_suffix(1);
    return r;
}

}
