/*
 * Gives the program's web address, a build-time define with a default, and narrows a shown address
 * to an http or https URL that has a host.
 */
#include "layout/weblinks.h"

#ifndef QUILLO_WEB_ADDRESS
#define QUILLO_WEB_ADDRESS "https://github.com/quillo/quillo"
#endif

QString ProgramWebAddress() {
    return QStringLiteral(QUILLO_WEB_ADDRESS);
}

QUrl WebAddressToOpen(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}
