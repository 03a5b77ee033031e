#pragma once

#include <QString>
#include <QUrl>

// The program's web address, shown in the status bar and the About window (set when building:
// the QUILLO_WEB_ADDRESS cache entry).
QString ProgramWebAddress();

// The address to open for a shown web address: only http and https addresses with a host are
// opened; anything else (file:, javascript:, a bare word) gives an empty QUrl.
QUrl WebAddressToOpen(const QString &address);
