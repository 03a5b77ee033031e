#include "packages/packagefiles.h"

#include "platform/nativepath.h"
#include "store/paths.h"

#include <QCollator>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

QString PackageFolder() {
    return ProgramFolder() + QStringLiteral("QPK/");
}

QString ImportFolder() {
    return UserFilesFolder() + QStringLiteral("QPK/");
}

QStringList ListPackageFiles(const QString &folder) {
    QStringList names;
    QByteArray base = NativePath(folder);
    if (!base.endsWith('/'))
        base += '/';
    DIR *dir = ::opendir(base.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || name.size() <= 4 || !name.right(4).toLower().endsWith(".qpk"))
            continue;
        struct stat info {};
        if (::stat((base + name).constData(), &info) == 0 && S_ISREG(info.st_mode))
            names.append(PathFromNative(name));
    }
    ::closedir(dir);
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        return collator.compare(ShownPath(a), ShownPath(b)) < 0;
    });
    return names;
}

QString PackageTargetFor(const QString &name) {
    return PackageFolder() + name + QStringLiteral(".QPK");
}

QString WholeStorePackageName(const QDate &day) {
    return day.toString(QStringLiteral("MM-dd-yyyy"));
}

QString ExportFrameTitle(const QString &target) {
    const QString program = ProgramFolder();
    const QString below = target.startsWith(program) ? target.mid(program.size() - 1) : target;
    return QStringLiteral("<Папка программы>") + ShownPath(below);
}
