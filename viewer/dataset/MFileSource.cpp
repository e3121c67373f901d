#include "MFileSource.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

bool MFileSource::exists()
{
    return QFile::exists(path);
}

void MFileSource::load()
{
    int size = 0;
    char *mem = loadAll(size);
    emit loaded(mem, size);
}

// A file that cannot be opened, is over the size limit or reads short yields
// nothing rather than a partly filled buffer. Only regular files are opened:
// opening a pipe waits for a writer, and a device need not end.
char *MFileSource::loadAll(int &size)
{
    size = 0;
    setFailure(QString());
    if (!QFileInfo(path).isFile()) {
        setFailure(QStringLiteral("there is no such file"));
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setFailure(file.errorString());
        return nullptr;
    }
    if (file.size() > sizeLimit()) {
        setFailure(tooLargeText(file.size()));
        return nullptr;
    }
    const int length = int(file.size());
    std::unique_ptr<char[]> mem(new char[length]);
    if (file.read(mem.get(), length) != length) {
        setFailure(QStringLiteral("the file ends before its %1 bytes").arg(length));
        return nullptr;
    }
    size = length;
    return mem.release();
}
