// quillo-doc's package commands, for scripted backups and for tests:
//   quillo-doc pack [--force] ITEM OUT.QPK
//                                         the folder or document ITEM packed as the tree's
//                                         "Экспортировать активный" packs it; an existing
//                                         OUT.QPK is replaced only with --force
//   quillo-doc list PKG                   each entry's name and size (bytes), a tab between
//   quillo-doc unpack PKG DEST [ENTRY...] all or the named entries unpacked below DEST, with
//                                         the import's rules
// Exit status 0 only when everything was done; what could not be is said on stderr.

#include "quillo-doc-packages.h"

#include "packages/packagecomponent.h"
#include "packages/packageimport.h"
#include "platform/nativepath.h"
#include "store/paths.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace {

void Say(FILE *stream, const QString &line) {
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
}

QString Absolute(const QString &path) {
    if (path.startsWith(QLatin1Char('/')))
        return path;
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) ? PathFromNative(here) + QLatin1Char('/') + path : path;
}

int Pack(const QString &item, const QString &out, bool force) {
    PackageComponent component;
    const QString target = Absolute(out);
    // Looked at before the work, and again by the save itself.
    if (!force && TypeOfPath(target) != PathType::Missing) {
        Say(stderr, QStringLiteral("quillo-doc: %1: файл уже существует (заменить: pack --force)")
                        .arg(ShownPath(out)));
        return 1;
    }
    // Built beside the package, so the save is a rename and never leaves half a file.
    component.setTemporaryFolder(ParentPath(target));
    if (!component.PackFolder(Absolute(item)) || !component.SavePackage(target, force)) {
        Say(stderr,
            QStringLiteral("quillo-doc: %1: %2").arg(ShownPath(out), component.errorString()));
        return 1;
    }
    for (const QString &skipped : component.skippedFiles())
        Say(stderr, QStringLiteral("quillo-doc: не вошел в пакет: ") + skipped);
    return component.skippedFiles().isEmpty() ? 0 : 1;
}

int List(const QString &package) {
    PackageComponent component;
    const QStringList entries = component.ListEntries(Absolute(package));
    if (!component.errorString().isEmpty()) {
        Say(stderr,
            QStringLiteral("quillo-doc: %1: %2").arg(ShownPath(package), component.errorString()));
        return 1;
    }
    // Names as their bytes: a name kept undecoded is given back as it is stored, and
    // `unpack` takes it so.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!entries.at(i).isEmpty())
            std::printf("%s\t%lld\n", NativePath(entries.at(i)).constData(),
                        static_cast<long long>(component.EntrySize(entries.at(i), i)));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Unpack(const QString &package, const QString &destination, QStringList entries) {
    PackageComponent component;
    // The import calls a package that is not there "deleted", as the manager lists it.
    if (TypeOfPath(Absolute(package)) == PathType::Missing) {
        Say(stderr, QStringLiteral("quillo-doc: %1: нет такого файла").arg(ShownPath(package)));
        return 1;
    }
    if (entries.isEmpty()) {
        entries = component.ListEntries(Absolute(package));
        entries.removeAll(QString());
    }
    const ImportReport report =
        ImportEntries(component, Absolute(package), Absolute(destination), entries);
    for (const QString &beside : report.keptBeside)
        Say(stderr, QStringLiteral("quillo-doc: уже был другой файл, сохранен рядом: ") + beside);
    for (const QString &refused : report.refused)
        Say(stderr, QStringLiteral("quillo-doc: отказано: ") + refused);
    if (!report.failure.isEmpty()) {
        Say(stderr, QStringLiteral("quillo-doc: %1: %2").arg(ShownPath(package), report.failure));
        return 1;
    }
    return report.refused.isEmpty() ? 0 : 1;
}

} // namespace

int PackageCommand(int argc, char **argv) {
    // Paths are taken as their bytes: a name that is not UTF-8 still names its file.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(PathFromNative(argv[i]));
    const QString command = args.value(1);
    if (command == QLatin1String("pack")) {
        const bool force = args.value(2) == QLatin1String("--force");
        if (args.size() == (force ? 5 : 4))
            return Pack(args.at(args.size() - 2), args.at(args.size() - 1), force);
    }
    if (command == QLatin1String("list") && args.size() == 3)
        return List(args.at(2));
    if (command == QLatin1String("unpack") && args.size() >= 4)
        return Unpack(args.at(2), args.at(3), args.mid(4));
    return -1;
}
