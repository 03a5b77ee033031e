/*
 * Locates the folders packages are exported to and imported into, lists the package files of a
 * folder in reading order, and builds package names and the export frame's title. Every path here
 * is built on ProgramFolder or UserFilesFolder.
 */
#include "packages/packagefiles.h"

#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "store/paths.h"

#include <QCollator>

#include <algorithm>

QString PackageFolder() {
    return ProgramFolder() + QStringLiteral("QPK/");
}

QString ImportFolder() {
    return UserFilesFolder() + QStringLiteral("QPK/");
}

QStringList ListPackageFiles(const QString &folder) {
    QStringList names;
    // Hidden files are not listed (a package being built is one); a link to a package is
    // listed as the package.
    ListFolder(NativePath(folder), {HiddenNames::Skip, Links::Follow},
               [&](const FolderEntry &entry) {
                   const std::string_view name = entry.name();
                   // The length test leaves out a file named just ".qpk", and the suffix is
                   // compared without case on the raw name, so "a.QpK" is listed.
                   if (name.size() > 4 &&
                       qstrnicmp(name.data() + name.size() - 4, ".qpk", 4) == 0 && entry.isFile())
                       names.append(entry.programName());
                   return true;
               });
    // Numeric mode puts "pack2" before "pack10"; the names are compared as shown, not as stored.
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
    // Cutting one character before the program folder's end keeps its closing "/", so
    // "<program>QPK/plan.rtf.QPK" gives "/QPK/plan.rtf.QPK". A target outside the program folder
    // is shown whole.
    const QString below = target.startsWith(program) ? target.mid(program.size() - 1) : target;
    return QStringLiteral("<Папка программы>") + ShownPath(below);
}
