#pragma once
// A whole local file, read at once: load() delivers it before it returns.
#include "MDataSource.h"

class MFileSource : public MDataSource {
    Q_OBJECT
public:
    explicit MFileSource(const QString &path) : MDataSource(path) {}

    bool exists() override;
    void load() override;
    char *loadAll(int &size) override;
};
