// make-sample <output-folder> [--seed N] [--small | --photos N]: writes the
// sample dataset, or with --photos a dataset of N cheap photographs of the place.
// Exit codes: 0 written, 1 failed with a one-line reason, 2 bad arguments.
#include "PhotoSetGenerator.h"
#include "SampleGenerator.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

// Reads the arguments, then runs one of two generators. Bad arguments return before a generator is
// built, so nothing is written for them.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList arguments = application.arguments().mid(1);
    SampleOptions options;
    QString folder;
    int photos = 0;
    bool valid = true;
    for (int i = 0; i < arguments.size() && valid; ++i) {
        const QString &a = arguments[i];
        // An option that lacks its value fails the size test, falls through to the dash test below
        // and ends as a usage error. A seed that does not parse clears valid, which also stops the
        // loop.
        if (a == QLatin1String("--seed") && i + 1 < arguments.size())
            options.seed = arguments[++i].toULongLong(&valid);
        else if (a == QLatin1String("--photos") && i + 1 < arguments.size())
            valid = (photos = arguments[++i].toInt(&valid)) >= PhotoSetGenerator::fewestPhotos
                    && photos <= PhotoSetGenerator::mostPhotos;
        else if (a == QLatin1String("--small"))
            options.small = true;
        else if (a.startsWith(u'-') || !folder.isEmpty())
            valid = false;
        else
            folder = a;
    }
    // photos stays 0 unless --photos is given, so it serves as the flag here and below.
    if (!valid || folder.isEmpty() || (photos && options.small)) {
        err << "usage: make-sample <output-folder> [--seed N] [--small | --photos N]  (N from "
            << PhotoSetGenerator::fewestPhotos << " to " << PhotoSetGenerator::mostPhotos << ")\n";
        return 2;
    }
    QString error;
    // Only the chosen generator is built; both hand back their reason through error.
    const bool written = photos ? PhotoSetGenerator(options.seed, photos).run(folder, error)
                                : SampleGenerator(options).run(folder, error);
    if (!written) {
        err << "make-sample: " << error << '\n';
        return 1;
    }
    return 0;
}
