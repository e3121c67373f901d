#pragma once
// The private nginx that CTest starts for the tests labelled "http" (see
// nginx-fixture): files put under its document root are served at once, and
// its access log tells which "Range" each request asked for. The same files
// are served over TLS with a self-signed certificate that only a test that
// asks for it trusts.
#include <QByteArray>
#include <QString>
#include <QStringList>

class HttpFixture {
public:
    // From the state file named by TORVEX_HTTP_FIXTURE.
    HttpFixture();

    // False when the tests run without CTest, which starts the server.
    bool isConfigured() const { return m_configured; }
    bool isReady() const { return m_port > 0 && m_tlsPort > 0 && !m_certificate.isEmpty() && !m_root.isEmpty(); }

    QString url(const QString &name) const;
    // The "https://" URL of name.
    QString secureUrl(const QString &name) const;
    // Adds the server's certificate to the trusted ones of this process's
    // default TLS configuration, which every request made later starts from.
    // False when it cannot be read.
    bool trustCertificate() const;
    // "<area>-<process id>-<stem>": the http test areas share the document
    // root and run at the same time, so each process serves its own names.
    static QString privateName(const char *area, const QString &stem);
    // Where name lies under the document root.
    QString localPath(const QString &name) const;
    // Writes name under the document root; returns its URL.
    QString serve(const QString &name, const QByteArray &bytes) const;
    // The access log lines of requests for name, waiting up to timeout
    // milliseconds for at least one: nginx logs a request after answering it.
    QStringList requestsFor(const QString &name, int timeout = 5000) const;

private:
    bool m_configured = false;
    int m_port = 0;
    int m_tlsPort = 0;
    QString m_certificate;
    QString m_root;
    QString m_accessLog;
};

// Skips a test run outside CTest; fails one whose server is missing.
#define REQUIRE_HTTP_FIXTURE(fixture)                                                                            \
    do {                                                                                                         \
        if (!(fixture).isConfigured())                                                                           \
            QSKIP("needs the nginx that ctest starts (TORVEX_HTTP_FIXTURE)");                                    \
        QVERIFY2((fixture).isReady(), "the nginx fixture's state file is missing or incomplete");                \
    } while (false)
