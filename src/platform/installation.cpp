/*
 * The program icon is assembled from resource files at fixed sizes. The shipped-data folder is
 * found from the executable's folder plus a relative path fixed at build time. ShippedFileFolders
 * prefers that folder when it exists and otherwise uses the executable's own folder.
 */
#include "platform/installation.h"

#include "installlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString DesktopFileId() {
    return QStringLiteral(QUILLO_DESKTOP_ID);
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QLatin1String(ProgramIconFolder) + QString::number(size) +
                         QStringLiteral(".png"),
                     QSize(size, size));
    return icon;
}

QString InstalledDataFolder(const QString &executableFolder) {
    if (executableFolder.isEmpty())
        return QString();
    // cleanPath folds the relative part: with ../share/quillo, /usr/bin becomes /usr/share/quillo.
    const QString folder = QDir::cleanPath(executableFolder + QLatin1Char('/') +
                                           QStringLiteral(QUILLO_DATA_FROM_BINDIR));
    // A missing folder means a build folder or portable copy.
    if (!QFileInfo(folder).isDir())
        return QString();
    return folder + QLatin1Char('/');
}

QString ExecutableFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // section drops the last component: /opt/q/bin/quillo gives /opt/q/bin.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

QStringList ShippedFileFolders() {
    const QString executableFolder = ExecutableFolder();
    const QString installed = InstalledDataFolder(executableFolder);
    if (!installed.isEmpty())
        return {installed};
    return {executableFolder};
}
