#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// Word-level comparison of two plain texts, as used to judge a reader against a reference:
// white space folded, no-break spaces and hyphens as their plain forms, object replacement
// characters dropped.
inline QStringList ComparableWords(QString text) {
    text.replace(QChar(0x00A0), u' ');
    text.replace(QChar(0x202F), u' ');
    text.replace(QChar(0x2007), u' ');
    text.replace(QChar(0x2011), u'-');
    text.remove(QChar(0xFFFC));
    text.remove(QChar(0x00AD));
    return text.split(
        QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption),
        Qt::SkipEmptyParts);
}

// Length of the longest common subsequence of two word lists (Myers' O((N+M)D) method),
// or -1 when the lists differ by more than maxEdits insertions and deletions.
inline qsizetype CommonWordCount(const QStringList &a, const QStringList &b, qsizetype maxEdits) {
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    const qsizetype maxD = std::min(maxEdits, n + m);
    std::vector<qsizetype> v(2 * maxD + 3, 0);
    const qsizetype off = maxD + 1;
    for (qsizetype d = 0; d <= maxD; ++d) {
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x;
            if (k == -d || (k != d && v[off + k - 1] < v[off + k + 1]))
                x = v[off + k + 1];
            else
                x = v[off + k - 1] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a.at(x) == b.at(y)) {
                ++x;
                ++y;
            }
            v[off + k] = x;
            if (x >= n && y >= m)
                return (n + m - d) / 2;
        }
    }
    return -1;
}

// Share of the reference's words the text agrees with, in order: common words over the longer
// of the two word counts (so both missing and extra words count against it).
inline double WordAgreement(const QString &reference, const QString &text) {
    const QStringList a = ComparableWords(reference);
    const QStringList b = ComparableWords(text);
    const qsizetype longer = std::max(a.size(), b.size());
    if (longer == 0)
        return 1.0;
    const qsizetype common = CommonWordCount(a, b, std::max<qsizetype>(longer / 10, 50));
    return common < 0 ? 0.0 : double(common) / double(longer);
}
