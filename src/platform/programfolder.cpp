#include "platform/programfolder.h"

#include "platform/installation.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withTrailingSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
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
