#pragma once
// A host command line taken apart: the command word, the rest of the line after
// the blanks that follow it, the argument word (the command word itself when
// the line has none) and every word after the command.
#include <QString>
#include <QStringList>

struct HostCommand {
    QString command;
    QString rest;
    QString argument;
    QStringList arguments;

    // Words are separated by blanks and tabs only: a path may hold any other
    // character, a no-break space among them.
    static HostCommand parse(const QString &line);
};
