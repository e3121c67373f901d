#include "TextNumber.h"

#include "ByteInput.h"

#include <charconv>
#include <limits>
#include <type_traits>
#include <system_error>

namespace korm {

namespace {

// Beyond the type's range C gives infinity, below it zero.
template <class T>
T outOfRange(std::string_view token)
{
    const size_t e = token.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < token.size() && token[e + 1] == '-')
        return T(0);
    return token.front() == '-' ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
}

template <class T>
bool parsed(std::string_view token, T &value)
{
    // from_chars takes no leading '+', C does.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+')
        token.remove_prefix(1);
    T result{};
    const char *end = token.data() + token.size();
    const std::from_chars_result r = std::from_chars(token.data(), end, result);
    if (r.ptr != end)
        return false;
    if constexpr (std::is_floating_point_v<T>) {
        if (r.ec == std::errc::result_out_of_range) {
            value = outOfRange<T>(token);
            return true;
        }
    }
    if (r.ec != std::errc())
        return false;
    value = result;
    return true;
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
