#include "packages/packagecomponent.h"
#include "packages/packagefiles.h"
#include "packages/packageimport.h"
#include "packages/zipreader.h"
#include "platform/nativepath.h"
#include "platform/systemerror.h"
#include "store/paths.h"

#include "fulldisk.h"
#include "rawnames.h"
#include "rawzip.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The package component without windows: packing a folder or a document, listing, sizes,
// unpacking, and what it refuses.
class TestPackageComponent : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    const QDateTime m_when{QDate(2024, 12, 31), QTime(23, 59, 5)};

    QString store(const QString &relative = QString()) const {
        return UserFilesFolder() + relative;
    }

    // A small branch: a folder with a document, a folder below it with a plain-text note,
    // and an empty folder.
    void makeBranch() {
        writeFile(store("Работа/план.rtf"), "{\\rtf1 plan}");
        writeFile(store("Работа/дела/список.txt"), "milk\r\nbread\r\n");
        QVERIFY(QDir().mkpath(store("Работа/пусто")));
    }

    QString packed(PackageComponent &component, const QString &item, const QString &name) {
        component.Reset();
        if (!component.PackFolder(item))
            return QString();
        const QString target = PackageTargetFor(name);
        return component.SavePackage(target) ? target : QString();
    }

    QString writePackage(const QString &name, const QList<rawzip::Entry> &entries) {
        const QString path = PackageFolder() + name;
        writeFile(path, rawzip::build(entries));
        return path;
    }

    static QStringList filesBelow(const QString &folder) {
        QStringList found;
        QDir dir(folder);
        for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::NoDotAndDotDot | QDir::System,
                                                       QDir::Name)) {
            found.append(info.fileName() + (info.isDir() ? "/" : ""));
            if (info.isDir() && !info.isSymLink())
                for (const QString &below : filesBelow(info.filePath()))
                    found.append(info.fileName() + "/" + below);
        }
        return found;
    }

private slots:
    void init() {
        m_home = std::make_unique<TemporaryHome>();
        QVERIFY(QDir().mkpath(store()));
        QVERIFY(QDir().mkpath(PackageFolder()));
    }
    void cleanup() { m_home.reset(); }

    // A folder packs with its own name first, everything below it, empty folders included;
    // a document packs as its one entry. Entry sizes and the package size are bytes.
    void packsAndLists() {
        makeBranch();
        PackageComponent component;
        QSignalSpy percents(&component, &PackageComponent::PercentSaved);
        const QString package = packed(component, store("Работа"), "Работа");
        QVERIFY2(!package.isEmpty(), qPrintable(component.errorString()));
        QCOMPARE(component.PackedSize(), QFileInfo(package).size());
        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents.last().at(0).toInt(), 100);
        // Nothing but the package is left in the package folder.
        QCOMPARE(filesBelow(PackageFolder()), QStringList{"Работа.QPK"});

        QCOMPARE(component.ListEntries(package),
                 (QStringList{"Работа/", "Работа/план.rtf", "Работа/дела/",
                              "Работа/дела/список.txt", "Работа/пусто/"}));
        QCOMPARE(component.EntrySize("Работа/дела/список.txt"), 13);
        QCOMPARE(component.EntrySize("Работа/план.rtf"), 12);
        QCOMPARE(component.EntrySize("нет такого"), 0);

        const QString document = packed(component, store("Работа/план.rtf"), "план.rtf");
        QCOMPARE(document, PackageFolder() + "план.rtf.QPK");
        QCOMPARE(component.ListEntries(document), QStringList{"план.rtf"});
    }

    // Names on disk that are not UTF-8 are packed as the text a person sees for them.
    void packsOldNamesAsShown() {
        const QByteArray folder = UserFilesFolder().toUtf8() + rawnames::kFolder;
        QVERIFY(rawnames::makeFolder(folder));
        QVERIFY(rawnames::makeFile(folder + "/" + rawnames::kDocument, "x"));
        PackageComponent component;
        const QString package = packed(component, store(), "все");
        QVERIFY(!package.isEmpty());
        QCOMPARE(component.ListEntries(package),
                 (QStringList{"UserFiles/", "UserFiles/Папка/", "UserFiles/Папка/Отчёт.rtf"}));
        std::filesystem::remove_all(folder.toStdString()); // Qt cannot remove such names
    }

    // A link the user made below the destination is never followed by an import.
    void refusesPathThroughLink() {
        QTemporaryDir elsewhere;
        QVERIFY(QDir().mkpath(ImportFolder()));
        QVERIFY(QFile::link(elsewhere.path(), ImportFolder() + "link"));
        const QString package = writePackage("link.QPK", {{"link/evil.txt", "x"}});
        PackageComponent component;
        const ImportReport report =
            ImportEntries(component, package, ImportFolder(), component.ListEntries(package));
        QCOMPARE(report.refused.size(), 1);
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // Unreadable and odd files are left out and named; the rest is still packed. A file
    // that vanishes while the package is written makes the component write it again
    // without it. (The file is a large one, which is read when its turn comes: a small one
    // may already have been read ahead.)
    void skipsWhatCannotBeRead() {
        makeBranch();
        writeFile(store("Работа/уйдет.txt"), QByteArray(9 * 1024 * 1024, 'g'));
        QVERIFY(QFile::link(store("нет-файла"), store("Работа/висячая")));
        QVERIFY(::mkfifo(QFile::encodeName(store("Работа/канал")).constData(), 0600) == 0);
        PackageComponent component;
        bool removed = false;
        connect(&component, &PackageComponent::FileSaving, this, [&](const QString &message) {
            if (!removed && message.startsWith(QStringLiteral("Упаковывается")))
                removed = QFile::remove(store("Работа/уйдет.txt"));
        });
        const QString package = packed(component, store("Работа"), "Работа");
        QVERIFY2(!package.isEmpty(), qPrintable(component.errorString()));
        QVERIFY(removed);
        const QStringList skipped = component.skippedFiles();
        QCOMPARE(skipped.size(), 3);
        QVERIFY(skipped.at(0).startsWith("UserFiles/Работа/висячая ("));
        QVERIFY(skipped.at(1).startsWith("UserFiles/Работа/канал ("));
        QVERIFY(skipped.at(2).startsWith("UserFiles/Работа/уйдет.txt ("));
        const QStringList entries = component.ListEntries(package);
        QVERIFY(entries.contains("Работа/дела/список.txt"));
        QVERIFY(!entries.contains("Работа/уйдет.txt"));
        QCOMPARE(filesBelow(PackageFolder()), QStringList{"Работа.QPK"});
    }

    // A failed build leaves the package that was there as it was, and no file of its own.
    void failedBuildKeepsOldPackage() {
        writeFile(PackageFolder() + "old.QPK", "the old package");
        PackageComponent component;
        QVERIFY(!component.PackFolder(store("нет такой папки")));
        QVERIFY(!component.errorString().isEmpty());
        QVERIFY(!component.SavePackage(PackageFolder() + "old.QPK"));
        QCOMPARE(readFile(PackageFolder() + "old.QPK"), QByteArray("the old package"));
        QCOMPARE(filesBelow(PackageFolder()), QStringList{"old.QPK"});

        // A build that is never saved is dropped by Reset and by the component's end.
        makeBranch();
        QVERIFY(component.PackFolder(store("Работа")));
        QVERIFY(component.PackedSize() > 0);
        component.Reset();
        QVERIFY(!component.SavePackage(PackageFolder() + "new.QPK"));
        QCOMPARE(filesBelow(PackageFolder()), QStringList{"old.QPK"});
        {
            PackageComponent other;
            QVERIFY(other.PackFolder(store("Работа")));
        }
        QCOMPARE(filesBelow(PackageFolder()), QStringList{"old.QPK"});
    }

    // Unpacking makes the missing folders; an empty folder entry makes the folder.
    void extractsWithMissingFolders() {
        makeBranch();
        PackageComponent component;
        const QString package = packed(component, store("Работа"), "Работа");
        QVERIFY(!package.isEmpty());
        component.ListEntries(package);
        const QString destination = ImportFolder();
        QCOMPARE(component.ExtractEntry(destination, "Работа/дела/список.txt", 0),
                 PackageComponent::Extracted::Written);
        QCOMPARE(readFile(destination + "Работа/дела/список.txt"), QByteArray("milk\r\nbread\r\n"));
        QCOMPARE(component.ExtractEntry(destination, "Работа/пусто/", 0),
                 PackageComponent::Extracted::Written);
        QVERIFY(QFileInfo(destination + "Работа/пусто").isDir());
        QCOMPARE(filesBelow(destination), (QStringList{"Работа/", "Работа/дела/",
                                                       "Работа/дела/список.txt", "Работа/пусто/"}));
    }

    // A destination that cannot be made (a file has its name) fails with the system's reason
    // as Quillo shows every such reason.
    void destinationThatCannotBeMadeGivesTheSystemsReason() {
        makeBranch();
        PackageComponent component;
        const QString package = packed(component, store("Работа"), "Работа");
        QVERIFY(!package.isEmpty());
        component.ListEntries(package);
        writeFile(ImportFolder() + "в пути", "a file in the way");
        QCOMPARE(component.ExtractEntry(ImportFolder() + "в пути/", "Работа/дела/список.txt", 0),
                 PackageComponent::Extracted::Failed);
        const QString reason = component.errorString();
        QVERIFY2(reason == SystemErrorText(ENOTDIR) || reason == SystemErrorText(EEXIST),
                 qPrintable(reason));
    }

    // A package being built never shows in the package folder, so an export that is killed
    // leaves nothing there; saved, it is the only file.
    void packageBeingBuiltNeverShows() {
        makeBranch();
        QVERIFY(QDir().mkpath(PackageFolder()));
        const int unnamed = ::open(QFile::encodeName(PackageFolder()).constData(),
                                   O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (unnamed < 0)
            QSKIP("the file system here has no unnamed files");
        ::close(unnamed);
        PackageComponent component;
        QVERIFY(component.PackFolder(store("Работа")));
        QCOMPARE(filesBelow(PackageFolder()), QStringList());
        QVERIFY(component.SavePackage(PackageTargetFor("Работа"), false));
        QCOMPARE(filesBelow(PackageFolder()), QStringList{"Работа.QPK"});
    }

    // Reset lets go of the opened package: no descriptor of it stays open.
    void resetReleasesTheFile() {
        makeBranch();
        PackageComponent component;
        const QString package = packed(component, store("Работа"), "Работа");
        const auto openDescriptors = [&] {
            int count = 0;
            const QString wanted = QFileInfo(package).canonicalFilePath();
            for (const QFileInfo &fd :
                 QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
                count += fd.symLinkTarget() == wanted;
            return count;
        };
        component.ListEntries(package);
        QVERIFY(openDescriptors() > 0);
        component.Reset();
        QCOMPARE(openDescriptors(), 0);
        QCOMPARE(component.EntrySize("Работа/план.rtf"), 0);
        QCOMPARE(component.ExtractEntry(ImportFolder(), "Работа/план.rtf"),
                 PackageComponent::Extracted::Failed);
    }

    // Importing into a store that has the notes: the same content is left alone (a second
    // import changes nothing), other content stays and the import goes beside it.
    void importNeverOverwrites() {
        makeBranch();
        PackageComponent component;
        component.setClock([this] { return m_when; });
        const QString package = packed(component, store("Работа"), "Работа");
        const QStringList entries = component.ListEntries(package);

        const ImportReport first = ImportEntries(component, package, ImportFolder(), entries);
        QCOMPARE(first.written, 5);
        QVERIFY(first.failure.isEmpty());
        QCOMPARE(ImportMessage(first),
                 QStringLiteral("Все файлы успешно импортированны в: \r\nUserFiles/QPK/"));
        const QStringList afterFirst = filesBelow(ImportFolder());

        const ImportReport second = ImportEntries(component, package, ImportFolder(), entries);
        QCOMPARE(second.written, 0);
        QCOMPARE(second.unchanged, 5);
        QCOMPARE(filesBelow(ImportFolder()), afterFirst);

        writeFile(ImportFolder() + "Работа/план.rtf", "my own edits");
        const ImportReport third = ImportEntries(component, package, ImportFolder(), entries);
        QCOMPARE(third.keptBeside,
                 QStringList{"UserFiles/QPK/Работа/план (импорт 2024-12-31 23-59-05).rtf"});
        QCOMPARE(readFile(ImportFolder() + "Работа/план.rtf"), QByteArray("my own edits"));
        QCOMPARE(readFile(ImportFolder() + "Работа/план (импорт 2024-12-31 23-59-05).rtf"),
                 QByteArray("{\\rtf1 plan}"));
        QVERIFY(ImportMessage(third).contains("план (импорт 2024-12-31 23-59-05).rtf"));
        // Within the same second a further copy gets a number.
        writeFile(ImportFolder() + "Работа/план.rtf", "edited again");
        const ImportReport fourth =
            ImportEntries(component, package, ImportFolder(), {"Работа/план.rtf"});
        QCOMPARE(fourth.keptBeside,
                 QStringList{"UserFiles/QPK/Работа/план (импорт 2024-12-31 23-59-05 2).rtf"});
        // No temporary file stays behind.
        for (const QString &name : filesBelow(ImportFolder()))
            QVERIFY2(!name.contains(".quillo-"), qPrintable(name));
    }

    // Hostile and foreign archives: what lands, what is refused, and nothing outside.
    void hostileArchives_data() {
        QTest::addColumn<QList<rawzip::Entry>>("entries");
        QTest::addColumn<QStringList>("landed"); // below the destination afterwards
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("stops");
        using E = rawzip::Entry;
        QTest::newRow("absolute") << QList<E>{{"/tmp/quillo-evil.txt", "x"}, {"ok.txt", "ok"}}
                                  << QStringList{"ok.txt"} << 1 << false;
        QTest::newRow("parent folders")
            << QList<E>{{"../../evil.txt", "x"}, {"a/../../evil.txt", "x"}, {"ok.txt", "ok"}}
            << QStringList{"ok.txt"} << 2 << false;
        QTest::newRow("backslash parent")
            << QList<E>{{"..\\..\\evil.txt", "x"}} << QStringList() << 1 << false;
        QTest::newRow("drive letter")
            << QList<E>{{"C:\\evil.txt", "x"}} << QStringList() << 1 << false;
        // A link entry, then a file through it: the link is never made, so the file lands
        // in an ordinary folder of that name.
        QTest::newRow("symlink") << QList<E>{{"link", "/tmp", false, S_IFLNK | 0777},
                                             {"link/evil.txt", "x"}}
                                 << QStringList{"link/", "link/evil.txt"} << 1 << false;
        QTest::newRow("device") << QList<E>{{"dev", "", false, S_IFCHR | 0666}} << QStringList()
                                << 1 << false;
        QTest::newRow("backslash separators")
            << QList<E>{{"dir\\sub\\a.txt", "a"}}
            << QStringList{"dir/", "dir/sub/", "dir/sub/a.txt"} << 0 << false;
        QTest::newRow("cp866 names")
            << QList<E>{{"\x90\xA0\xA1\xAE\xE2\xA0\\\xAF\xAB\xA0\xAD.txt", "p"}}
            << QStringList{"Работа/", "Работа/план.txt"} << 0 << false;
        QTest::newRow("utf-8 flag") << QList<E>{{"Работа/план.txt", "p", true}}
                                    << QStringList{"Работа/", "Работа/план.txt"} << 0 << false;
        // Unsafe entries right after a file of the same folder are looked at as closely.
        QTest::newRow("same folder")
            << QList<E>{{"dir/ok.txt", "1"},
                        {"dir/..", "x"},
                        {"dir/C:", "x"},
                        {"dir/link", "/tmp", false, S_IFLNK | 0777},
                        {"dir/dev", "", false, S_IFCHR | 0666},
                        {"dir/late.txt", "3"}}
            << QStringList{"dir/", "dir/late.txt", "dir/ok.txt"} << 4 << false;
        // Claims far more than it holds: refused before a byte is written.
        QTest::newRow("bomb") << QList<E>{{"bomb.txt", "0123456789", false, 0, 0xF0000000LL},
                                          {"ok.txt", "ok"}}
                              << QStringList{"ok.txt"} << 1 << false;
        QTest::newRow("damaged entry") << QList<E>{{"first.txt", "1"},
                                                   {"bad.txt", "data", false, 0, -1, true},
                                                   {"late.txt", "3"}}
                                       << QStringList{"first.txt"} << 0 << true;
        QTest::newRow("shorter than claimed")
            << QList<E>{{"first.txt", "1"}, {"short.txt", "data", false, 0, 9}}
            << QStringList{"first.txt"} << 0 << true;
    }
    void hostileArchives() {
        QFETCH(QList<rawzip::Entry>, entries);
        QFETCH(QStringList, landed);
        QFETCH(int, refused);
        QFETCH(bool, stops);
        const QString package = writePackage("hostile.QPK", entries);
        const QStringList outside = filesBelow(m_home->path());
        PackageComponent component;
        const ImportReport report =
            ImportEntries(component, package, ImportFolder(), component.ListEntries(package));
        QCOMPARE(report.refused.size(), refused);
        QCOMPARE(!report.failure.isEmpty(), stops);
        QCOMPARE(filesBelow(ImportFolder()), landed);
        // Nothing appeared anywhere else in the program folder, nor in /tmp.
        QStringList after = filesBelow(m_home->path());
        after.removeIf([](const QString &p) { return p.startsWith("UserFiles/QPK"); });
        QStringList before = outside;
        before.removeIf([](const QString &p) { return p.startsWith("UserFiles/QPK"); });
        QCOMPARE(after, before);
        QVERIFY(!QFile::exists("/tmp/quillo-evil.txt"));
        QVERIFY(!QFile::exists(m_home->path() + "/evil.txt"));
        const QString message = ImportMessage(report);
        if (stops)
            QVERIFY(message.startsWith("Импорт из hostile.QPK прерван:"));
        else if (refused)
            QVERIFY(message.contains(QStringLiteral("Не импортированы (%1):").arg(refused)));
    }

    // A package that is no ZIP, or was cut short, lists nothing and imports nothing.
    void brokenPackages_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a zip") << QByteArray("{\\rtf1 just a note}");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated") << rawzip::build({{"a.txt", QByteArray(500, 'a')}}).left(300);
    }
    void brokenPackages() {
        QFETCH(QByteArray, bytes);
        writeFile(PackageFolder() + "broken.QPK", bytes);
        PackageComponent component;
        QCOMPARE(component.ListEntries(PackageFolder() + "broken.QPK"), QStringList{QString()});
        QVERIFY(!component.errorString().isEmpty());
        const ImportReport report =
            ImportEntries(component, PackageFolder() + "broken.QPK", ImportFolder(), {"a.txt"});
        QVERIFY(!report.failure.isEmpty());
        QVERIFY(ImportMessage(report).startsWith("Импорт из broken.QPK прерван:\r\n"));
        QVERIFY(!QFileInfo::exists(ImportFolder() + "a.txt"));
    }

    // An entry larger than the free space is refused before the disk fills.
    void refusesWhatDoesNotFit() {
        SmallFileSystem small(QStringLiteral("256k"));
        if (!small.isMounted())
            QSKIP("needs root to mount a small file system");
        const QString package =
            writePackage("big.QPK", {{"big.txt", QByteArray(512 * 1024, 'b')}, {"small.txt", "s"}});
        PackageComponent component;
        const ImportReport report = ImportEntries(component, package, small.path() + "QPK/",
                                                  component.ListEntries(package));
        QCOMPARE(report.refused.size(), 1);
        QVERIFY(report.refused.first().startsWith("big.txt: не хватает места"));
        QCOMPARE(readFile(small.path() + "QPK/small.txt"), QByteArray("s"));
        QVERIFY(!QFileInfo::exists(small.path() + "QPK/big.txt"));
    }

    // What Quillo writes opens in other ZIP tools, and what they write imports.
    void otherToolsReadPackages() {
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        makeBranch();
        PackageComponent component;
        const QString package = packed(component, store("Работа"), "Работа");
        QProcess run;
        run.start(python, {"-c",
                           "import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "for i in z.infolist():\n"
                           "    assert i.flag_bits & 0x800 or i.filename.isascii()\n"
                           "    print(i.filename, i.file_size)\n",
                           package});
        QVERIFY(run.waitForFinished());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()),
                 QStringLiteral("Работа/ 0\nРабота/план.rtf 12\nРабота/дела/ 0\n"
                                "Работа/дела/список.txt 13\nРабота/пусто/ 0\n"));
    }
    // What other tools write imports: deflated and stored entries, an archive comment
    // before which the directory must be found, and ZIP64 records.
    void packagesFromOtherTools_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("script");
        const QString python = "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w', %1) as z:\n"
                               "    z.comment = b'%2'\n"
                               "    z.writestr('Заметки/', '')\n"
                               "    z.writestr('Заметки/день.txt', 'день ' * 1000)\n";
        QTest::newRow("deflated") << "python3" << python.arg("zipfile.ZIP_DEFLATED", "");
        QTest::newRow("stored") << "python3" << python.arg("zipfile.ZIP_STORED", "");
        QTest::newRow("comment") << "python3"
                                 << python.arg("zipfile.ZIP_DEFLATED", QString(300, 'c'));
        // Info-ZIP's -fz writes the directory's place only in the ZIP64 records.
        QTest::newRow("zip64") << "zip" << QString();
    }
    void packagesFromOtherTools() {
        QFETCH(QString, program);
        QFETCH(QString, script);
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            QSKIP("the other tool is not installed");
        const QString package = PackageFolder() + "other.QPK";
        QProcess run;
        QTemporaryDir source;
        if (script.isEmpty()) {
            QVERIFY(QDir(source.path()).mkpath("Заметки"));
            writeFile(source.path() + "/Заметки/день.txt",
                      QString("день ").repeated(1000).toUtf8());
            run.setWorkingDirectory(source.path());
            run.start(found, {"-q", "-r", "-fz", package, "Заметки"});
        } else {
            run.start(found, {"-c", script, package});
        }
        QVERIFY(run.waitForFinished());
        QCOMPARE(run.exitCode(), 0);
        PackageComponent component;
        const QStringList entries = component.ListEntries(package);
        QCOMPARE(entries, (QStringList{"Заметки/", "Заметки/день.txt"}));
        QCOMPARE(component.EntrySize("Заметки/день.txt"), QString("день ").toUtf8().size() * 1000);
        const ImportReport report = ImportEntries(component, package, ImportFolder(), entries);
        QCOMPARE(report.written, 2);
        QCOMPARE(readFile(ImportFolder() + "Заметки/день.txt"),
                 QString("день ").repeated(1000).toUtf8());
    }

    // What a killed export left in the package folder goes at the next export; a package
    // another export is still building (its lock held) stays.
    void exportRemovesAbandonedBuilds() {
        makeBranch();
        QVERIFY(QDir().mkpath(PackageFolder()));
        const auto oldFile = [](const QString &path) {
            writeFile(path, "half a package");
            const timespec times[2] = {{1577836800, 0}, {1577836800, 0}}; // 2020-01-01
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        };
        oldFile(PackageFolder() + ".quillo-package-killed");
        oldFile(PackageFolder() + ".quillo-package-busy");
        const int busy =
            ::open(QFile::encodeName(PackageFolder() + ".quillo-package-busy").constData(),
                   O_RDONLY | O_CLOEXEC);
        QVERIFY(busy >= 0);
        QCOMPARE(::flock(busy, LOCK_EX), 0);
        PackageComponent component;
        QVERIFY(!packed(component, store("Работа"), "Работа").isEmpty());
        ::close(busy);
        QCOMPARE(filesBelow(PackageFolder()), (QStringList{".quillo-package-busy", "Работа.QPK"}));
    }

    // An import reuses the listing the manager just made, but not once the package changed.
    void importReadsAChangedPackageAgain() {
        const QString package = writePackage("same.QPK", {{"old.txt", "old"}});
        PackageComponent component;
        QCOMPARE(component.ListEntries(package), QStringList{"old.txt"});
        QVERIFY(component.IsListed(package));
        QCOMPARE(ImportEntries(component, package, ImportFolder(), {"old.txt"}).written, 1);
        writePackage("same.QPK", {{"new.txt", "newer"}, {"more.txt", "more"}});
        QVERIFY(!component.IsListed(package));
        const ImportReport report = ImportEntries(component, package, ImportFolder(), {"new.txt"});
        QCOMPARE(report.written, 1);
        QCOMPARE(readFile(ImportFolder() + "new.txt"), QByteArray("newer"));
    }

    // Files too large to hold in memory stream both ways: packed by libzip itself and
    // unpacked straight to their file, between small ones that take the fast paths.
    void largeFilesStream() {
        QByteArray big;
        big.reserve(9 * 1024 * 1024);
        for (int i = 0; big.size() < 9 * 1024 * 1024; ++i)
            big += QByteArray::number(i) + ' ';
        QVERIFY(QDir().mkpath(store("Большое")));
        writeFile(store("Большое/а.txt"), "first");
        writeFile(store("Большое/б.txt"), big);
        writeFile(store("Большое/в.txt"), "last");
        PackageComponent component;
        const QString package = packed(component, store("Большое"), "Большое");
        QVERIFY2(!package.isEmpty(), qPrintable(component.errorString()));
        const QStringList entries = component.ListEntries(package);
        QCOMPARE(component.EntrySize("Большое/б.txt"), big.size());
        const ImportReport report = ImportEntries(component, package, ImportFolder(), entries);
        QCOMPARE(report.written, 4);
        QCOMPARE(readFile(ImportFolder() + "Большое/а.txt"), QByteArray("first"));
        QVERIFY(readFile(ImportFolder() + "Большое/б.txt") == big);
        QCOMPARE(readFile(ImportFolder() + "Большое/в.txt"), QByteArray("last"));
    }

    // Folders are packed with their own permissions, never more: unpacked by another tool
    // they do not become writable by everyone.
    void packsFolderModes_data() {
        QTest::addColumn<int>("mode"); // of every folder of the branch
        QTest::addColumn<int>("stored");
        QTest::newRow("private") << 0700 << 0700;
        QTest::newRow("group") << 0750 << 0750;
        QTest::newRow("usual") << 0755 << 0755;
        QTest::newRow("special bits") << 03775 << 0775;
    }
    void packsFolderModes() {
        QFETCH(int, mode);
        QFETCH(int, stored);
        makeBranch();
        const QStringList folders{"Работа/дела", "Работа/пусто", "Работа"};
        for (const QString &folder : folders)
            QCOMPARE(::chmod(NativePath(store(folder)).constData(), mode_t(mode)), 0);
        PackageComponent component;
        const QString package = packed(component, store("Работа"), "Работа");
        for (const QString &folder : folders)
            ::chmod(NativePath(store(folder)).constData(), 0755);
        QVERIFY2(!package.isEmpty(), qPrintable(component.errorString()));
        ZipReader reader;
        QString error;
        QVERIFY(reader.open(NativePath(package), &error));
        int seen = 0;
        for (const ZipReader::Entry &entry : reader.entries()) {
            if (!entry.name.endsWith('/'))
                continue;
            ++seen;
            QCOMPARE(entry.system, quint8(3)); // Unix
            QCOMPARE(int(entry.externalAttributes >> 16), int(S_IFDIR) | stored);
        }
        QCOMPARE(seen, 3);
    }

    // An entry whose name the disk does not take is refused and named; the entries after it
    // are imported. The message keeps the name's start and end on a line of its own.
    void refusesNamesTooLong_data() {
        QTest::addColumn<QList<rawzip::Entry>>("entries");
        QTest::addColumn<QStringList>("landed");
        using E = rawzip::Entry;
        const QByteArray a300 = QByteArray(300, 'a') + ".txt";
        QTest::newRow("file name") << QList<E>{{"first.txt", "1"}, {a300, "x"}, {"last.txt", "3"}}
                                   << QStringList{"first.txt", "last.txt"};
        QTest::newRow("folder name") << QList<E>{{"first.txt", "1"},
                                                 {QByteArray(300, 'b') + "/in.txt", "x"},
                                                 {"last.txt", "3"}}
                                     << QStringList{"first.txt", "last.txt"};
        QTest::newRow("cyrillic name")
            << QList<E>{{QString(150, QChar(0x0436)).toUtf8() + ".txt", "x", true},
                        {"last.txt", "3"}}
            << QStringList{"last.txt"};
        QTest::newRow("after a file of its folder")
            << QList<E>{{"dir/ok.txt", "1"}, {"dir/" + a300, "x"}, {"dir/late.txt", "3"}}
            << QStringList{"dir/", "dir/late.txt", "dir/ok.txt"};
        QByteArray deep;
        for (int i = 0; i < 17; ++i)
            deep += QByteArray(250, char('c' + i % 20)) + '/';
        QTest::newRow("path") << QList<E>{{deep + "x.txt", "x"}, {"last.txt", "3"}}
                              << QStringList{"last.txt"};
    }
    void refusesNamesTooLong() {
        QFETCH(QList<rawzip::Entry>, entries);
        QFETCH(QStringList, landed);
        const QString package = writePackage("weird.QPK", entries);
        PackageComponent component;
        const ImportReport report =
            ImportEntries(component, package, ImportFolder(), component.ListEntries(package));
        QVERIFY2(report.failure.isEmpty(), qPrintable(report.failure));
        QCOMPARE(report.refused.size(), 1);
        QCOMPARE(filesBelow(ImportFolder()), landed);
        const QString message = ImportMessage(report);
        QVERIFY(message.contains(QStringLiteral("Не импортированы (1):")));
        QVERIFY(message.contains(ElidedLine(report.refused.first())));
        QVERIFY(message.contains(QChar(0x2026)));
        for (const QString &line : message.split("\r\n"))
            QVERIFY2(line.size() <= 100, qPrintable(line));
    }

    // Two entries of one name: the first lands under the name, the second beside it (as any
    // import that meets another content does) or is seen to be the same.
    void repeatedNames_data() {
        QTest::addColumn<QList<rawzip::Entry>>("entries");
        QTest::addColumn<QStringList>("files");      // below the destination afterwards
        QTest::addColumn<QByteArrayList>("content"); // of each of them, folders left out
        using E = rawzip::Entry;
        const QString beside = "a (импорт 2024-12-31 23-59-05).txt";
        QTest::newRow("other content")
            << QList<E>{{"a.txt", "first"}, {"a.txt", "second"}} << QStringList{beside, "a.txt"}
            << QByteArrayList{"second", "first"};
        QTest::newRow("same content") << QList<E>{{"a.txt", "same"}, {"a.txt", "same"}}
                                      << QStringList{"a.txt"} << QByteArrayList{"same"};
        QTest::newRow("three")
            << QList<E>{{"a.txt", "first"}, {"a.txt", "second"}, {"a.txt", "third"}}
            << QStringList{"a (импорт 2024-12-31 23-59-05 2).txt", beside, "a.txt"}
            << QByteArrayList{"third", "second", "first"};
        QTest::newRow("in a folder, apart")
            << QList<E>{{"d/a.txt", "first"}, {"d/b.txt", "b"}, {"d/a.txt", "second"}}
            << QStringList{"d/", "d/" + beside, "d/a.txt", "d/b.txt"}
            << QByteArrayList{"second", "first", "b"};
        E first{"a.txt", QByteArray(70000, 'f')}, second{"a.txt", QByteArray(70000, 's')};
        first.deflated = second.deflated = true;
        QTest::newRow("deflated") << QList<E>{first, second} << QStringList{beside, "a.txt"}
                                  << QByteArrayList{second.data, first.data};
    }
    void repeatedNames() {
        QFETCH(QList<rawzip::Entry>, entries);
        QFETCH(QStringList, files);
        QFETCH(QByteArrayList, content);
        const QString package = writePackage("twice.QPK", entries);
        PackageComponent component;
        component.setClock([this] { return m_when; });
        const ImportReport report =
            ImportEntries(component, package, ImportFolder(), component.ListEntries(package));
        QVERIFY2(report.failure.isEmpty(), qPrintable(report.failure));
        QCOMPARE(filesBelow(ImportFolder()), files);
        QStringList documents = files;
        documents.removeIf([](const QString &f) { return f.endsWith('/'); });
        for (qsizetype i = 0; i < documents.size(); ++i)
            QCOMPARE(readFile(ImportFolder() + documents.at(i)), content.at(i));
    }

    // An entry whose reading stopped part-way leaves nothing behind for the next package the
    // same component reads.
    void importsAfterAnAbortedEntry_data() {
        QTest::addColumn<rawzip::Entry>("aborted");
        rawzip::Entry longer{"longer.txt", QByteArray(1 << 20, 'a'), false, 0, 10};
        longer.deflated = true;
        QByteArray text;
        for (quint32 seed = 7; text.size() < 300000;) {
            seed = seed * 1103515245u + 12345u;
            text += QByteArray::number(seed >> 8) + (seed % 7 ? " " : "\r\n");
        }
        rawzip::Entry damaged{"damaged.txt", text};
        damaged.deflated = true;
        damaged.damageAt = 2000;
        QTest::newRow("longer than claimed") << longer;
        QTest::newRow("damaged data") << damaged;
    }
    void importsAfterAnAbortedEntry() {
        QFETCH(rawzip::Entry, aborted);
        rawzip::Entry good{"good.txt", QByteArray(100000, 'g')};
        good.deflated = true;
        const QString bad = writePackage("bad.QPK", {aborted});
        const QString fine = writePackage("fine.QPK", {good});
        PackageComponent component;
        const ImportReport first =
            ImportEntries(component, bad, ImportFolder(), component.ListEntries(bad));
        QVERIFY(!first.failure.isEmpty());
        const ImportReport second =
            ImportEntries(component, fine, ImportFolder(), component.ListEntries(fine));
        QVERIFY2(second.failure.isEmpty(), qPrintable(second.failure));
        QCOMPARE(second.written, 1);
        QCOMPARE(readFile(ImportFolder() + "good.txt"), good.data);
    }

private:
};

QTEST_GUILESS_MAIN(TestPackageComponent)
#include "tst_packagecomponent.moc"
