/*
 * Autostart is controlled by one desktop entry under $XDG_CONFIG_HOME/autostart, or
 * ~/.config/autostart when that variable is empty. IsAutostartOn reads the Exec key back from the
 * entry, and EnableAutostart writes the whole entry through WriteFileAtomically. DisableAutostart
 * deletes the file.
 */
#include "platform/autostart.h"

#include "platform/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString configHome() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.config");
    return home;
}

QString executablePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without a QCoreApplication, the running binary is found by resolving the /proc/self/exe
    // link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// The value of the Exec key of the [Desktop Entry] group, or empty.
QString readExec(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // A group header sets inEntry, so an Exec key in any other group is ignored.
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5).trimmed();
    }
    return QString();
}

} // namespace

QString AutostartEntryPath() {
    return configHome() + QStringLiteral("/autostart/Quillo.desktop");
}

bool IsAutostartOn() {
    return !readExec(AutostartEntryPath()).isEmpty();
}

QString AutostartExecValue(const QString &executable) {
    QString exec = executable;
    // Desktop-entry quoting: inside double quotes these characters take a backslash; then
    // the value's own string escaping doubles every backslash, and "%" is written "%%".
    for (const char *c : {"\\", "\"", "`", "$"})
        exec.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    // Worked example: 50%/x$ becomes 50%/x\$ in the loop, then 50%/x\\$ here, then 50%%/x\\$
    // below, and finally "50%%/x\\$" with its quotes.
    exec.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    exec.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + exec + QLatin1Char('"');
}

void EnableAutostart() {
    const QString path = AutostartEntryPath();
    // Neither the folder creation nor the write below is checked, so both failures go unreported.
    QDir().mkpath(QFileInfo(path).path());
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quillo\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(AutostartExecValue(executablePath()));
    WriteFileAtomically(path, text.toUtf8());
}

void DisableAutostart() {
    // Removing a missing file just returns false, which is ignored.
    QFile::remove(AutostartEntryPath());
}
