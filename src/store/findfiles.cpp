#include "store/findfiles.h"

#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "store/paths.h"

#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A name pattern of the file system's kind: "*" and "?" are wildcards, all else literal.
class NamePattern {
public:
    explicit NamePattern(const QString &pattern) {
        // The usual search, a plain text followed by "*", needs no expression.
        const QString head = pattern.endsWith(QLatin1Char('*')) ? pattern.chopped(1) : pattern;
        m_plainPrefix = pattern.endsWith(QLatin1Char('*')) && !head.contains(QLatin1Char('*')) &&
                        !head.contains(QLatin1Char('?'));
        m_prefix = head;
        if (m_plainPrefix)
            return;
        QString rx;
        for (const QChar c : pattern) {
            if (c == QLatin1Char('*'))
                rx += QStringLiteral(".*");
            else if (c == QLatin1Char('?'))
                rx += QLatin1Char('.');
            else
                rx += QRegularExpression::escape(QString(c));
        }
        m_regex = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
        m_regex.optimize();
    }

    bool matches(const QString &name) const {
        if (m_plainPrefix)
            return name.startsWith(m_prefix, Qt::CaseInsensitive);
        return m_regex.match(name).hasMatch();
    }

    // True when a name of these bytes can match: rules out most names without decoding them.
    bool mayMatch(const char *name) const {
        if (!m_plainPrefix || m_prefix.isEmpty())
            return true;
        const QChar first = m_prefix.at(0);
        if (first.unicode() >= 0x80)
            return true;
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (c >= 0x80)
            return true; // a multi-byte character may fold onto an ASCII letter (e.g. the Kelvin
                         // sign)
        return QChar(c).toCaseFolded() == first.toCaseFolded();
    }

private:
    bool m_plainPrefix = false;
    QString m_prefix;
    QRegularExpression m_regex;
};

struct Walk {
    const NamePattern &pattern;
    QStringList &results;
    FindCounters &counters;
    qint64 total = 0;

    // `display` is the folder's display path and `encoded` its exact bytes on disk; both grow
    // by the same names on the way down, so every result keeps its exact name.
    void folder(const QString &display, const QByteArray &encoded) {
        // One listing per folder: matches are taken and subfolders remembered in one pass.
        // Hidden names are found as any other; a link is never gone down into.
        QList<QByteArray> subfolders;
        ListFolder(encoded, {HiddenNames::List, Links::AsLinks}, [&](const FolderEntry &entry) {
            const char *name = entry.nameBytes();
            if (entry.isFolder()) {
                ++counters.DirCount;
                subfolders.append(QByteArray(name));
            }
            if (!pattern.mayMatch(name))
                return true;
            const QString itemName = StripNulls(entry.programName());
            // The typed text is compared with what the user sees of the name.
            if (!pattern.matches(ShownPath(itemName)))
                return true;
            ++counters.FileCount;
            struct stat st;
            if (::fstatat(entry.folder(), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                total += st.st_size;
            results.append(display + itemName);
            return true;
        });
        for (const QByteArray &sub : subfolders)
            folder(display + PathFromNative(sub) + QLatin1Char('/'), encoded + sub + '/');
    }
};

} // namespace

QString StripNulls(const QString &OriginalStr) {
    const qsizetype at = OriginalStr.indexOf(QChar(0));
    return at < 0 ? OriginalStr : OriginalStr.left(at);
}

qint64 FindFilesAPI(const QString &Path, const QString &SearchStr, QStringList &results,
                    FindCounters &counters) {
    QString path = Path;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const NamePattern pattern(SearchStr);
    Walk walk{pattern, results, counters};
    walk.folder(DisplayPath(path), NativePath(path));
    return walk.total;
}

QStringList FindItemsByName(const QString &storeFolder, const QString &text) {
    QStringList results;
    if (text.isEmpty())
        return results;
    FindCounters counters;
    FindFilesAPI(storeFolder, text + QLatin1Char('*'), results, counters);
    const auto byText = [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    if (std::none_of(results.cbegin(), results.cend(), HasUndecodedBytes)) {
        std::sort(results.begin(), results.end(), byText);
        return results;
    }
    // Sorted as they are shown; each keeps its exact form.
    std::vector<std::pair<QString, QString>> found; // shown, exact
    found.reserve(size_t(results.size()));
    for (const QString &exact : std::as_const(results))
        found.emplace_back(ShownPath(exact), exact);
    std::sort(found.begin(), found.end(), [&](const auto &a, const auto &b) {
        return a.first != b.first ? byText(a.first, b.first) : a.second < b.second;
    });
    for (qsizetype i = 0; i < results.size(); ++i)
        results[i] = found[size_t(i)].second;
    return results;
}
