#pragma once
// Progress on the error stream: on a terminal a bar with counts, rate and
// time left, redrawn in place; otherwise one line when a stage starts and one
// when it ends, so that logs stay readable.
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

class Progress {
public:
    explicit Progress(std::FILE *stream);

    void start(const QString &stage, int total);
    void update(int done);
    void finish(const QString &result = QString());

private:
    std::FILE *m_stream;
    bool m_terminal;
    QString m_stage;
    int m_total = 0;
    QElapsedTimer m_clock;
};
