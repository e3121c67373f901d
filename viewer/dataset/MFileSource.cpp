#include "MFileSource.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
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

// A file that cannot be opened, is too large for one buffer or reads short
// yields nothing rather than a partly filled buffer. Only regular files are
// opened: opening a pipe waits for a writer, and a device need not end.
char *MFileSource::loadAll(int &size)
{
    size = 0;
    if (!QFileInfo(path).isFile())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > std::numeric_limits<int>::max())
        return nullptr;
    const int length = int(file.size());
    std::unique_ptr<char[]> mem(new char[length]);
    if (file.read(mem.get(), length) != length)
        return nullptr;
    size = length;
    return mem.release();
}
