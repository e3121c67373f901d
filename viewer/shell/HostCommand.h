#pragma once
// A host command line taken apart: the command word, the rest of the line after
// the blanks that follow it, the argument word (the command word itself when
// the line has none), the path (the rest of the line without the blanks that
// end it, so that a folder such as "Survey 2024" can be named; the command
// word itself when it is empty) and every word after the command.
#include <QString>
#include <QStringList>

struct HostCommand {
    QString command;
    QString rest;
    QString argument;
    QString path;
    QStringList arguments;

    // Words are separated by blanks and tabs only: a path may hold any other
    // character, a no-break space among them.
    static HostCommand parse(const QString &line);
};
