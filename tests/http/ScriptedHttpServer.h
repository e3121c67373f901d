#pragma once
// A stand-in for a misbehaving HTTP server on 127.0.0.1: every connection gets
// the same raw answer once its request head has arrived, and is then closed.
// With an empty answer it accepts and never answers, like a stalled server.
// A script may instead answer each request head in its own way (empty: stall).
// It answers from the event loop of the thread that owns it.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    using Script = std::function<QByteArray(const QByteArray &requestHead)>;

    explicit ScriptedHttpServer(const QByteArray &answer);
    explicit ScriptedHttpServer(Script script);

    QString url(const QString &name) const;
    // The request heads received so far.
    const QList<QByteArray> &requests() const { return m_requests; }

    // A URL on 127.0.0.1 where nothing listens: connecting is refused.
    static QString refusingUrl(const QString &name);
    // An answer with a status line, a body and the given extra header lines.
    static QByteArray answer(const QByteArray &status, const QByteArray &body, const QByteArray &headers = {});
    // Answers the first `count` requests with `answer`, then stalls.
    static Script answersThenStalls(int count, const QByteArray &answer);

private:
    // Answers the socket once its request head is in.
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    const Script m_script;
    QList<QByteArray> m_requests;
};
