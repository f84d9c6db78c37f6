#include "RecognitionServerAddress.h"

#include <QHostInfo>

namespace {

QString publicHttpProblem(const QString& host)
{
    return QStringLiteral("Unverschlüsseltes http ist nur für diesen Computer und das eigene Netz erlaubt. "
                          "Für %1 bitte https verwenden.")
        .arg(host);
}

} // namespace

RecognitionServerAddress::Check RecognitionServerAddress::check(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {.url = {}, .unencrypted = false, .problem = QStringLiteral("Keine Serveradresse angegeben.")};
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {.url = {},
                .unencrypted = false,
                .problem = QStringLiteral("Die Serveradresse ist ungültig (Beispiel: https://server:8443).")};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {.url = url, .unencrypted = false, .problem = {}};
    if (scheme != QLatin1String("http"))
        return {.url = {},
                .unencrypted = false,
                .problem = QStringLiteral("Die Serveradresse muss mit https:// oder http:// beginnen.")};
    const QHostAddress literal(url.host());
    if (!literal.isNull() && !isPrivate(literal))
        return {.url = {}, .unencrypted = false, .problem = publicHttpProblem(url.host())};
    return {.url = url, .unencrypted = true, .problem = {}};
}

bool RecognitionServerAddress::isPrivate(const QHostAddress& address)
{
    if (address.isLoopback() || address.isLinkLocal())
        return true;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return (v4 >> 24) == 10 || (v4 >> 20) == ((172u << 4) | 1u) || (v4 >> 16) == ((192u << 8) | 168u)
            || (v4 >> 22) == ((100u << 2) | 1u);
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return (address.toIPv6Address()[0] & 0xfe) == 0xfc;
    return false;
}

QString RecognitionServerAddress::resolvedProblem(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return {};
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return QStringLiteral("Der Server %1 wurde nicht gefunden.").arg(host);
    for (const QHostAddress& address : info.addresses()) {
        if (!isPrivate(address))
            return publicHttpProblem(host);
    }
    return {};
}

QString RecognitionServerAddress::unencryptedWarning()
{
    return QStringLiteral("Ohne Verschlüsselung: Sprache und Text gehen lesbar durch das eigene Netz.");
}
