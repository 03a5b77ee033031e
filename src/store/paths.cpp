#include "store/paths.h"

namespace {

// Index of the separator before the last part, skipping a trailing separator.
qsizetype lastSeparatorBeforeLastPart(const QString &path) {
    if (path.size() < 2)
        return -1;
    return path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
}

} // namespace

QString UserFilesFolder() {
    return ProgramFolder() + QStringLiteral("UserFiles/");
}

QString DisplayPath(const QString &path) {
    // Relative to the program folder itself: a folder above it may hold "UserFiles" in its
    // own name (a backup copy, or the program kept inside another store).
    const QString programFolder = ProgramFolder();
    const qsizetype storeEnd = programFolder.size() + 9; // "UserFiles"
    if (path.size() < storeEnd || !path.startsWith(programFolder) ||
        QStringView(path).sliced(programFolder.size(), 9) != QLatin1String("UserFiles") ||
        (path.size() > storeEnd && path.at(storeEnd) != QLatin1Char('/')))
        return path;
    return path.mid(programFolder.size());
}

QString ParentPath(const QString &path) {
    const qsizetype at = lastSeparatorBeforeLastPart(path);
    if (at < 0)
        return QString();
    return path.left(at + 1);
}

QString LastPathPart(const QString &path) {
    const qsizetype at = lastSeparatorBeforeLastPart(path);
    if (at < 0)
        return path;
    return path.mid(at + 1);
}

bool IsFolderKey(const QString &key) {
    return key.endsWith(QLatin1Char('/'));
}

DocumentKind DocumentKindOf(const QString &path) {
    if (path.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) ||
        path.endsWith(QStringLiteral(".zotix"), Qt::CaseInsensitive))
        return DocumentKind::RichText;
    return DocumentKind::Text;
}

QString NormalizeSeparators(const QString &path) {
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}
