/*
 * Turns pieces of text into numbers and numbers into text. readWhole holds the strict rule that a
 * number must use up its whole piece, and says why a read failed; parsed wraps it for toReal and
 * toInt, which turn each failure into 0. The cutting functions return views, so the text they were
 * given must outlive the pieces. formatRealExact tests its own output with toReal, so a change to
 * reading can change what is written.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace korm {

namespace {

template <class Number>
NumberRead readWhole(std::string_view piece, Number &value)
{
    // The sign is dropped only when no other sign follows; otherwise "+-5" would be read as -5.
    if (piece.size() > 1 && piece[0] == '+' && piece[1] != '-' && piece[1] != '+')
        piece.remove_prefix(1);
    const char *end = piece.data() + piece.size();
    Number read{};
    const std::from_chars_result result = std::from_chars(piece.data(), end, read);
    // Parsing stops at the first character that does not fit: "320.5" read as an integer stops at
    // the point and is refused.
    if (result.ptr != end)
        return NumberRead::NotANumber;
    if (result.ec == std::errc::result_out_of_range)
        return NumberRead::OutOfRange;
    // An empty piece gets past the first test, because its start is also its end, and is caught
    // here.
    if (result.ec != std::errc())
        return NumberRead::NotANumber;
    value = read;
    return NumberRead::Ok;
}

// Copies piece into ascii; false when it holds anything but ASCII, which no number does.
bool toAscii(QStringView piece, char *ascii)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c > 127)
            return false;
        ascii[i] = char(c);
    }
    return true;
}

template <class Number>
Number parsed(QStringView piece)
{
    piece = piece.trimmed();
    if (piece.isEmpty())
        return 0;
    // Nearly every number fits on the stack; a long decimal expansion is still
    // one number and is read whole, in time linear in its length.
    char onStack[64];
    std::unique_ptr<char[]> onHeap;
    char *ascii = onStack;
    if (piece.size() > qsizetype(sizeof onStack)) {
        onHeap.reset(new char[size_t(piece.size())]);
        ascii = onHeap.get();
    }
    Number value = 0;
    if (!toAscii(piece, ascii))
        return 0;
    // OutOfRange also becomes 0 here, not the largest value of the type.
    return readCNumber(std::string_view(ascii, size_t(piece.size())), value) == NumberRead::Ok ? value : 0;
}

}

NumberRead readCNumber(std::string_view piece, double &value)
{
    return readWhole(piece, value);
}

NumberRead readCNumber(std::string_view piece, float &value)
{
    return readWhole(piece, value);
}

NumberRead readCNumber(std::string_view piece, int &value)
{
    return readWhole(piece, value);
}

NumberRead readCNumber(std::string_view piece, std::int64_t &value)
{
    return readWhole(piece, value);
}

double toReal(QStringView piece)
{
    return parsed<double>(piece);
}

int toInt(QStringView piece)
{
    return parsed<int>(piece);
}

Pieces blankSections(QStringView text)
{
    return text.split(u' ', Qt::KeepEmptyParts);
}

Pieces blankRuns(QStringView text)
{
    return text.trimmed().split(u' ', Qt::SkipEmptyParts);
}

Pieces blankRunsUntrimmed(QStringView text)
{
    Pieces pieces;
    qsizetype start = 0;
    // Runs one step past the text so that its end closes the last piece: " a  b " gives "", "a",
    // "b" and "", and an empty text gives one empty piece.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u' ')
            continue;
        pieces.append(text.mid(start, i - start));
        while (i + 1 < text.size() && text[i + 1] == u' ')
            ++i;
        start = i + 1;
    }
    return pieces;
}

Pieces blankSeparated(QStringView text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Only the upper end is checked, so i must not be negative.
double realAt(const Pieces &pieces, int i)
{
    return i < pieces.size() ? toReal(pieces[i]) : 0.0;
}

int intAt(const Pieces &pieces, int i)
{
    return i < pieces.size() ? toInt(pieces[i]) : 0;
}

int truncatedToInt(double value)
{
    // NaN compares false with both limits below and would otherwise reach the cast.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

QString formatReal(double value)
{
    return QString::number(value, 'g', 6);
}

// Nine digits always suffice: they land far closer to the float than half its
// spacing, so that reading them as a double and narrowing cannot round away.
QString formatRealExact(float value)
{
    constexpr int fewest = 6, enough = 9;
    // 0.1f is settled at six digits as "0.1", while 16777216 fails at six and seven and is written
    // with eight. NaN equals nothing, so it falls through to the last return.
    for (int digits = fewest; digits < enough; ++digits) {
        const QString text = QString::number(double(value), 'g', digits);
        if (float(toReal(text)) == value)
            return text;
    }
    return QString::number(double(value), 'g', enough);
}

}
