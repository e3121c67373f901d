#include "TextNumber.h"

#include "ByteInput.h"

#include <charconv>
#include <system_error>

namespace korm {

namespace {

template <class T>
bool parsed(std::string_view token, T &value)
{
    // from_chars takes no leading '+', C does.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+')
        token.remove_prefix(1);
    T result{};
    const char *end = token.data() + token.size();
    const std::from_chars_result r = std::from_chars(token.data(), end, result);
    if (r.ec != std::errc() || r.ptr != end)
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
