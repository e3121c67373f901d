/*
 * Reads the server's ports and paths once, in the constructor, and derives URLs, file paths and
 * log searches from them. What serve() writes can be fetched at the URL it returns because
 * localPath() and url() append the same name to the document root and to the server address.
 * requestsFor() then looks for that name in the access log.
 */
#include "HttpFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

HttpFixture::HttpFixture()
{
    const QString state = qEnvironmentVariable("TORVEX_HTTP_FIXTURE");
    m_configured = !state.isEmpty();
    QFile file(state);
    // A named but unreadable state file leaves the fixture configured with its ports at 0, so
    // isReady() is false and tests fail instead of skipping.
    if (!m_configured || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Only the first '=' splits, so a path may contain others.
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals), value = line.mid(equals + 1);
        if (key == "port")
            m_port = value.toInt();
        else if (key == "tls_port")
            m_tlsPort = value.toInt();
        else if (key == "certificate")
            m_certificate = QFile::decodeName(value);
        else if (key == "root")
            m_root = QFile::decodeName(value);
        else if (key == "access_log")
            m_accessLog = QFile::decodeName(value);
    }
}

QString HttpFixture::url(const QString &name) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name);
}

QString HttpFixture::secureUrl(const QString &name) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(m_tlsPort).arg(name);
}

bool HttpFixture::trustCertificate() const
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(m_certificate);
    if (certificates.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

QString HttpFixture::privateName(const char *area, const QString &stem)
{
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(area)).arg(QCoreApplication::applicationPid()).arg(stem);
}

QString HttpFixture::localPath(const QString &name) const
{
    return QDir(m_root).filePath(name);
}

QString HttpFixture::serve(const QString &name, const QByteArray &bytes) const
{
    QFile file(localPath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return url(name);
}

QStringList HttpFixture::requestsFor(const QString &name, int timeout) const
{
    // The slash and the closing space delimit the whole request path: "a.jpg" matches neither
    // "ba.jpg" nor "a.jpg.tmp".
    const QString uri = " /" + name + QLatin1Char(' ');
    const QDeadlineTimer deadline(timeout);
    QStringList lines;
    // The log is read at least once, even with a timeout of 0, and the first pass that finds a
    // match ends the wait, so requests logged later are not included.
    do {
        QFile log(m_accessLog);
        if (log.open(QIODevice::ReadOnly | QIODevice::Text)) {
            for (const QByteArray &line : log.readAll().split('\n'))
                if (QString::fromLatin1(line).contains(uri))
                    lines << QString::fromLatin1(line);
        }
        if (!lines.isEmpty())
            break;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return lines;
}
