#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>

// Which recognition server addresses audio may go to: https always (its
// certificate is verified), plain http only to this computer and the
// private network, never across the internet.
class RecognitionServerAddress {
public:
    struct Check {
        // Empty when the address cannot be used.
        QUrl url;
        // Plain http to the private network: usable, with a warning.
        bool unencrypted = false;
        // A German sentence when the address cannot be used.
        QString problem;
    };

    // The address as the user typed it. A host name for plain http passes
    // here and is checked again, once resolved, before each request.
    static Check check(const QString& address);
    // Loopback, private (RFC 1918, unique local), link-local or shared (RFC 6598).
    static bool isPrivate(const QHostAddress& address);
    // For plain http: a German sentence when the host resolves to anything
    // but private addresses (or not at all). Blocks on the name service.
    static QString resolvedProblem(const QUrl& url);

    static QString unencryptedWarning();
};
