#include "store/dropitems.h"

#include "platform/fileoperation.h"
#include "platform/nativepath.h"
#include "platform/systemerror.h"
#include "store/paths.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A local file:// address as a path, by the exact bytes it encodes.
QString localFilePath(const QUrl &url) {
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return QString();
    return PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// One absolute path whose parts are names (no "." or ".." that could lead elsewhere than it
// reads), without a trailing "/"; empty for anything else.
QString singleAbsolutePath(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 2 || path.contains(QChar(0)))
        return QString();
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
    }
    return path;
}

fs::path native(const QString &path) {
    return fs::path(NativePath(path).toStdString());
}

bool isSameOrBelow(const QString &path, const QString &folder) {
    return path == folder.chopped(1) || path.startsWith(folder);
}

} // namespace

DropSource ReadDropSource(const QMimeData *data) {
    DropSource source;
    if (!data)
        return source;
    if (data->hasUrls() && !data->urls().isEmpty()) {
        const QList<QUrl> urls = data->urls();
        if (urls.size() > 1)
            source.several = true;
        else
            source.path = singleAbsolutePath(localFilePath(urls.first()));
        return source;
    }
    if (!data->hasText())
        return source;
    QString text = data->text();
    // Programs often end a dropped line with a line break.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return source;
    if (text.startsWith(QLatin1String("file://")))
        text = localFilePath(QUrl(text, QUrl::StrictMode));
    source.path = singleAbsolutePath(text);
    return source;
}

DropSourceKind ClassifyDropSource(const QString &path) {
    if (path.isEmpty())
        return DropSourceKind::Refused;
    const QString store = UserFilesFolder();
    if (path.startsWith(store) && path.size() > store.size())
        return DropSourceKind::Store;
    // The store itself, pref.ini, the package folder and the rest of the program folder.
    if (isSameOrBelow(path, ProgramFolder()))
        return DropSourceKind::Refused;

    // From outside: only a plain file or folder the user can read, which is not the program
    // folder reached by another way.
    std::error_code ec;
    const fs::path item = native(path);
    const fs::file_status status = fs::symlink_status(item, ec);
    if (ec ||
        (status.type() != fs::file_type::regular && status.type() != fs::file_type::directory))
        return DropSourceKind::Refused;
    const bool folder = status.type() == fs::file_type::directory;
    if (::access(item.c_str(), folder ? (R_OK | X_OK) : R_OK) != 0)
        return DropSourceKind::Refused;
    if (IsSameOrBelowOnDisk(path, ProgramFolder()) || IsSameOrBelowOnDisk(ProgramFolder(), path))
        return DropSourceKind::Refused;
    return DropSourceKind::Outside;
}

DropResult DropItemInto(const QString &source, const QString &folder, int operation,
                        QString *reason) {
    if (source.isEmpty() || !folder.endsWith(QLatin1Char('/')) ||
        (operation != FO_MOVE && operation != FO_COPY)) {
        if (reason)
            *reason = SystemErrorText(EINVAL);
        return DropResult::Failed;
    }
    // Dropped where it already is: a move has nothing to do, a copy would need a second name.
    if (ParentPath(source) == folder)
        return operation == FO_MOVE ? DropResult::SameFolder : DropResult::NameTaken;
    const bool isFolder = TypeOfPath(source) == PathType::Folder;
    if (isFolder && isSameOrBelow(folder.chopped(1), source + QLatin1Char('/')))
        return DropResult::Circular;
    if (TypeOfPath(folder + LastPathPart(source)) != PathType::Missing)
        return DropResult::NameTaken;
    switch (ShellFileOperation(source, folder, operation, reason)) {
    case 0:
        return DropResult::Done;
    case EEXIST:
        return DropResult::NameTaken;
    case EINVAL:
        // A folder reached below itself by a link.
        return isFolder ? DropResult::Circular : DropResult::Failed;
    default:
        return DropResult::Failed;
    }
}
