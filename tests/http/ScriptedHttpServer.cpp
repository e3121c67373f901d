/*
 * Listens on a free loopback port and answers each connection at most once with whatever bytes the
 * script returns for the request head. serve() gathers the head, records it in m_requests, then
 * calls the script; an empty answer leaves the connection open and silent, which is how a stalled
 * server is played.
 */
#include "ScriptedHttpServer.h"

#include <QTcpSocket>

#include <memory>
#include <utility>

ScriptedHttpServer::ScriptedHttpServer(const QByteArray &answer)
    : ScriptedHttpServer([answer](const QByteArray &) { return answer; })
{
}

ScriptedHttpServer::ScriptedHttpServer(Script script) : m_script(std::move(script))
{
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            serve(socket);
        }
    });
}

QString ScriptedHttpServer::url(const QString &name) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
}

QString ScriptedHttpServer::refusingUrl(const QString &name)
{
    QTcpServer probe; // the port it was given is free again once it closes
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(probe.serverPort()).arg(name);
}

QByteArray ScriptedHttpServer::answer(const QByteArray &status, const QByteArray &body, const QByteArray &headers)
{
    // No length is added, so closing the connection marks the end of the body. Each line in
    // headers must bring its own "\r\n".
    return "HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

ScriptedHttpServer::Script ScriptedHttpServer::answersThenStalls(int count, const QByteArray &answer)
{
    return [count, answer, answered = 0](const QByteArray &) mutable {
        // The count spans connections: with count 2, the first two requests are answered and the
        // third onwards stall.
        return answered++ < count ? answer : QByteArray();
    };
}

void ScriptedHttpServer::serve(QTcpSocket *socket)
{
    // A head may arrive over several readyRead signals, so the buffer is shared with the handler
    // and outlives this call.
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
        if (head->endsWith("\r\n\r\n"))
            return;
        *head += socket->readAll();
        if (!head->endsWith("\r\n\r\n"))
            return;
        m_requests << *head;
        const QByteArray answer = m_script(*head);
        if (answer.isEmpty())
            return;
        socket->write(answer);
        // Closing waits until the pending answer has been written.
        socket->disconnectFromHost();
    });
}
