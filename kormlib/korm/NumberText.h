#pragma once
// Numbers in text attributes: locale-independent C syntax, where a piece that
// is malformed, empty or missing reads as 0 and is never an error; the three
// ways of cutting an attribute into pieces; and the %g form used for writing.
#include "Matrix44.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>

namespace korm {

// Reading all of a piece (no surrounding blanks) as one number in C syntax,
// a leading '+' included, which std::from_chars alone does not take. The value
// is written only when the read is Ok.
enum class NumberRead { Ok, OutOfRange, NotANumber };
NumberRead readCNumber(std::string_view piece, double &value);
NumberRead readCNumber(std::string_view piece, float &value);
NumberRead readCNumber(std::string_view piece, int &value);
NumberRead readCNumber(std::string_view piece, std::int64_t &value);

using Pieces = QList<QStringView>;

double toReal(QStringView piece);
int toInt(QStringView piece);

// Cut at every single blank; empty pieces are kept and pieces count by position.
Pieces blankSections(QStringView text);
// Trimmed of surrounding white space, then cut at runs of blanks.
Pieces blankRuns(QStringView text);
// Cut at runs of blanks without trimming: a leading or trailing blank makes an
// empty first or last piece.
Pieces blankRunsUntrimmed(QStringView text);
// Cut at blanks, dropping empty pieces.
Pieces blankSeparated(QStringView text);

// The i-th piece as a number; a missing piece reads as 0.
double realAt(const Pieces &pieces, int i);
int intAt(const Pieces &pieces, int i);

// 16 numbers in row-major order. Elements without a piece keep the identity's value.
template <class T>
Matrix44<T> matrixFromText(QStringView text)
{
    const Pieces pieces = blankSeparated(text);
    Matrix44<T> m;
    for (int i = 0; i < 16 && i < pieces.size(); ++i)
        m[i] = T(toReal(pieces[i]));
    return m;
}

// Truncated toward zero; values beyond the int range saturate and NaN gives 0,
// so that hostile numbers never reach an undefined conversion.
int truncatedToInt(double value);

// Shortest general form with 6 significant digits, as printf's %g.
QString formatReal(double value);

// The general form with the fewest significant digits, six at least, that
// reads back as the same float through toReal: a value written this way
// survives the trip through text unchanged.
QString formatRealExact(float value);

}
