#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Where packages live and how their names are made.

// The program folder followed by "QPK/": where exports are written and the manager lists.
QString PackageFolder();
// The store's folder "QPK/" ("UserFiles/QPK/"), where imported entries land.
QString ImportFolder();

// The file names (exact, as on disk) in `folder` that end in ".QPK" in any case, sorted as
// a person reads them. Folders and hidden files (a package being built) are not listed.
QStringList ListPackageFiles(const QString &folder);

// The package of an exported item: the package folder, the item's shown name and ".QPK"
// ("plan.rtf" gives "plan.rtf.QPK").
QString PackageTargetFor(const QString &name);

// The name suggested for a package of the whole store: the day as "12-31-2024".
QString WholeStorePackageName(const QDate &day);

// The export frame's title: "<Папка программы>" and the target below the program folder,
// "<Папка программы>/QPK/plan.rtf.QPK".
QString ExportFrameTitle(const QString &target);
