/*
 * Takes a host line apart by moving an index forward over it: skipSeparators stops at the next
 * word, wordEnd just past it, and both stop at the line's end, so an empty or blank line gives
 * empty fields.
 */
#include "HostCommand.h"

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Index of the first character at or after `from` that is not a separator.
qsizetype skipSeparators(const QString &text, qsizetype from)
{
    while (from < text.size() && isSeparator(text.at(from)))
        ++from;
    return from;
}

qsizetype wordEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && !isSeparator(text.at(from)))
        ++from;
    return from;
}

}

HostCommand HostCommand::parse(const QString &line)
{
    HostCommand parsed;
    const qsizetype commandStart = skipSeparators(line, 0);
    const qsizetype commandEnd = wordEnd(line, commandStart);
    parsed.command = line.mid(commandStart, commandEnd - commandStart);
    const qsizetype restStart = skipSeparators(line, commandEnd);
    parsed.rest = line.mid(restStart);
    const qsizetype argumentEnd = wordEnd(line, restStart);
    parsed.argument = argumentEnd > restStart ? line.mid(restStart, argumentEnd - restStart) : parsed.command;
    // Only the end is trimmed, so blanks inside a path survive: "LOAD Survey 2024 " gives path
    // "Survey 2024" but argument "Survey".
    qsizetype pathEnd = line.size();
    while (pathEnd > restStart && isSeparator(line.at(pathEnd - 1)))
        --pathEnd;
    parsed.path = pathEnd > restStart ? line.mid(restStart, pathEnd - restStart) : parsed.command;
    // Each pass starts on a word, so a run of separators never adds an empty one.
    for (qsizetype start = restStart; start < line.size();) {
        const qsizetype end = wordEnd(line, start);
        parsed.arguments.append(line.mid(start, end - start));
        start = skipSeparators(line, end);
    }
    return parsed;
}
