#include "store/paths.h"

#include "platform/installation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withTrailingSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Index of the separator before the last part, skipping a trailing separator.
qsizetype lastSeparatorBeforeLastPart(const QString &path) {
    if (path.size() < 2)
        return -1;
    return path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
}

} // namespace

QString ChooseProgramFolder(const ProgramFolderPlaces &places) {
    if (!places.quilloHome.isEmpty())
        return withTrailingSlash(QDir::cleanPath(QDir(places.quilloHome).absolutePath()));

    // Beside the executable for a portable copy, but never in a build folder: that is removed
    // and made again as a matter of course, and the notes must not go with it. An installed
    // copy never writes beside its executable, even when it could (run by root).
    const QString exeDir = places.executableFolder;
    if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable() &&
        !QFileInfo::exists(exeDir + QLatin1Char('/') + BuildFolderMarkName) &&
        InstalledDataFolder(exeDir).isEmpty())
        return withTrailingSlash(QDir::cleanPath(exeDir));

    QString dataHome = places.dataHome;
    if (dataHome.isEmpty())
        dataHome = places.homeFolder + QStringLiteral("/.local/share");
    return withTrailingSlash(QDir::cleanPath(dataHome) + QStringLiteral("/quillo"));
}

QString ProgramFolder() {
    return ChooseProgramFolder({qEnvironmentVariable("QUILLO_HOME"), ExecutableFolder(),
                                qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath()});
}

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
