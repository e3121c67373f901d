#pragma once
// Numbers in the text mesh formats: C syntax (optional sign, digits, decimal
// point, exponent), independent of the locale. A token that is not a number
// as a whole is reported, so each reader can decide between 0 and an error.
#include <cstdint>
#include <string_view>

namespace korm {

bool parseNumber(std::string_view token, float &value);
bool parseNumber(std::string_view token, double &value);
bool parseNumber(std::string_view token, int64_t &value);

// The value, or 0 when the token is not a number.
template <class T>
T numberOrZero(std::string_view token)
{
    T value = 0;
    return parseNumber(token, value) ? value : T(0);
}

// Splits a line into its blank-separated words.
class Words {
public:
    explicit Words(std::string_view text) : rest_(text) {}
    bool next(std::string_view &word);
    // Everything after the words taken so far, without surrounding blanks.
    std::string_view rest() const;

private:
    std::string_view rest_;
};

}
