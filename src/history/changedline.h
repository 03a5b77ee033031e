#pragma once

#include <QByteArray>
#include <QString>

// What a version list shows of a version: the first line in which `version` differs from
// `next` (the content that replaced it), as readable text: for RTF its words without control
// words, for plain text decoded as the editor decodes it; at most `maxLength` characters.
// Empty when the two are the same.
QString FirstChangedLine(const QByteArray &version, const QByteArray &next, bool rich,
                         qsizetype maxLength = 100);
