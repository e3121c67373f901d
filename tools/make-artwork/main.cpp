// make-artwork FOLDER: draws the viewer's built-in pictures into FOLDER
// (viewer/resources/images in the source tree).
#include "Artwork.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: make-artwork FOLDER\n";
        return 2;
    }
    QString error;
    if (!artwork::writeAll(args.at(1), &error)) {
        err << "make-artwork: " << error << "\n";
        return 1;
    }
    return 0;
}
