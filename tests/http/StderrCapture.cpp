/*
 * Redirects the standard error descriptor into a temporary file until destruction restores the
 * saved one; stderr is flushed before each switch and each read.
 */
#include "StderrCapture.h"

#include <cstdio>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    if (!m_file.open())
        qFatal("cannot make a file for standard error");
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    dup2(m_file.handle(), STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
}

QByteArray StderrCapture::text()
{
    std::fflush(stderr);
    // A second handle keeps its own position; m_file's is shared with the redirected descriptor.
    QFile written(m_file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}
