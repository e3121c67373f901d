// make-sample <output-folder> [--seed N] [--small]: writes the sample dataset.
// Exit codes: 0 written, 1 failed with a one-line reason, 2 bad arguments.
#include "SampleGenerator.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = application.arguments().mid(1);
    SampleOptions options;
    QString folder;
    bool valid = true;
    for (int i = 0; i < arguments.size() && valid; ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--seed") && i + 1 < arguments.size())
            options.seed = arguments[++i].toULongLong(&valid);
        else if (a == QLatin1String("--small"))
            options.small = true;
        else if (a.startsWith(u'-') || !folder.isEmpty())
            valid = false;
        else
            folder = a;
    }
    if (!valid || folder.isEmpty()) {
        err << "usage: make-sample <output-folder> [--seed N] [--small]\n";
        return 2;
    }
    SampleGenerator generator(options);
    QString error;
    if (!generator.run(folder, error)) {
        err << "make-sample: " << error << '\n';
        return 1;
    }
    return 0;
}
