#include "rtffields.h"

namespace rtf {

QString HyperlinkTarget(const QString &inst) {
    QString s = inst.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString url;
    QString anchor;
    bool haveUrl = false;
    bool nextIsAnchor = false;
    qsizetype i = 9;
    while (i < s.size()) {
        if (s.at(i).isSpace()) {
            ++i;
            continue;
        }
        QString token;
        const bool quoted = s.at(i) == u'"';
        if (quoted)
            ++i;
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (quoted ? c == u'"' : c.isSpace())
                break;
            if (c == u'\\' && i + 1 < s.size() && (s.at(i + 1) == u'\\' || s.at(i + 1) == u'"')) {
                token += s.at(i + 1);
                i += 2;
                continue;
            }
            token += c;
            ++i;
        }
        if (quoted)
            ++i; // the closing quote
        if (!quoted && token.startsWith(u'\\')) {
            nextIsAnchor = token == QLatin1String("\\l");
            continue;
        }
        if (nextIsAnchor) {
            anchor = token;
            nextIsAnchor = false;
        } else if (!haveUrl) {
            url = token;
            haveUrl = true;
        }
    }
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    return url;
}

} // namespace rtf
