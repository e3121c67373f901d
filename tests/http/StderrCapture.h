#pragma once
// Collects what the process writes to its standard error stream while the
// object lives.
#include <QByteArray>
#include <QTemporaryFile>

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    QByteArray text();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
