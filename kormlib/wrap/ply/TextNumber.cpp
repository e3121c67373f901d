#include "TextNumber.h"

#include "ByteInput.h"

#include <korm/NumberText.h>

#include <limits>
#include <type_traits>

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
    const NumberRead read = readCNumber(token, value);
    if constexpr (std::is_floating_point_v<T>) {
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
