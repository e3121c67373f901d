#include "NumberText.h"

#include <cmath>
#include <limits>

namespace korm {

double toReal(QStringView piece)
{
    bool ok = false;
    const double value = piece.toDouble(&ok);
    return ok ? value : 0.0;
}

int toInt(QStringView piece)
{
    bool ok = false;
    const int value = piece.toInt(&ok, 10);
    return ok ? value : 0;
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

}
