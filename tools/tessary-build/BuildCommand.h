#pragma once
// The command line of tessary-build:
//   tessary-build [--compress] [--patch-size N] input output.tessary
// Exit codes: 0 built, 1 failed with a one-line reason on the error stream,
// 2 bad arguments (the usage text goes to the error stream).
#include <QStringList>
#include <QTextStream>

namespace tessary {

int runBuildCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

}
