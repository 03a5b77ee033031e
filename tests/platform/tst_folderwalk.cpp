/*
 * Tests ListFolder and ListSubfolder against one tree built in a temporary folder by initTestCase:
 * a subfolder, a hidden subfolder, plain and hidden files, links to a folder, to a file and to
 * nothing, and a named pipe. Every other slot reads that same tree through m_dir, so initTestCase
 * must have run first. The helper listed turns each visited entry into its name plus a kind mark
 * and sorts the names, so each data row is a plain list of strings.
 */
#include "platform/folderwalk.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// The one folder listing: "." and ".." never, hidden names and links as the caller chose.
class TestFolderWalk : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The temporary path as native bytes, the form both ListFolder and the POSIX calls below take.
    QByteArray folder() const { return QFile::encodeName(m_dir.path()); }

    // Each listed name with its kind: "/" a folder, "@" a link, "?" neither, nothing a file.
    QStringList listed(FolderWalkRules rules) const {
        QStringList names;
        // The visit always answers true, so the whole folder is listed.
        ListFolder(folder(), rules, [&](const FolderEntry &entry) {
            // The folder test comes first, so a link to a folder that the rules follow reads "/"
            // and not "@".
            const char *mark = entry.isFolder() ? "/"
                               : entry.isLink() ? "@"
                               : entry.isFile() ? ""
                                                : "?";
            names << QString::fromUtf8(entry.nameBytes()) + QLatin1String(mark);
            return true;
        });
        // Sorting removes any dependence on the order in which the system returns entries.
        names.sort();
        return names;
    }

private slots:
    void initTestCase() {
        const QByteArray f = folder();
        QVERIFY(::mkdir(f + "/sub", 0700) == 0);
        QVERIFY(::mkdir(f + "/.hidden-sub", 0700) == 0);
        for (const char *name : {"/note.txt", "/.hidden.txt", "/sub/inner.txt"})
            QVERIFY(QFile(QFile::decodeName(f + name)).open(QIODevice::WriteOnly));
        // The targets are relative, so they resolve inside the folder: "to-sub" reaches sub,
        // "to-note" reaches note.txt, and "dangling" names nothing there.
        QVERIFY(::symlink("sub", f + "/to-sub") == 0);
        QVERIFY(::symlink("note.txt", f + "/to-note") == 0);
        QVERIFY(::symlink("nowhere", f + "/dangling") == 0);
        // A pipe is neither file, folder nor link, so it lists with "?" under every rule.
        QVERIFY(::mkfifo(f + "/pipe", 0600) == 0);
    }

    void rules_data() {
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("links");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("as the tree lists")
            << int(HiddenNames::List) << int(Links::Follow)
            << QStringList{".hidden-sub/", ".hidden.txt", "dangling?", "note.txt",
                           "pipe?",        "sub/",        "to-note",   "to-sub/"};
        // With links followed, "dangling" has no target to follow and so shows "?", while "to-sub"
        // shows as the folder it reaches.
        QTest::newRow("no hidden names, links followed")
            << int(HiddenNames::Skip) << int(Links::Follow)
            << QStringList{"dangling?", "note.txt", "pipe?", "sub/", "to-note", "to-sub/"};
        QTest::newRow("every name, links as links")
            << int(HiddenNames::List) << int(Links::AsLinks)
            << QStringList{".hidden-sub/", ".hidden.txt", "dangling@", "note.txt",
                           "pipe?",        "sub/",        "to-note@",  "to-sub@"};
    }
    void rules() {
        QFETCH(int, hidden);
        QFETCH(int, links);
        // The table stores the rules as ints; they are cast back to the enums here.
        QTEST(listed({HiddenNames(hidden), Links(links)}), "names");
    }

    // A walk that sees links as links never goes down through one; a missing folder lists
    // nothing and says so; a visit that answers false ends the listing.
    void subfoldersAndEnds() {
        for (const Links links : {Links::Follow, Links::AsLinks}) {
            QStringList inner;
            std::optional<bool> listedInner;
            // Only the visit for "to-sub" tries to go down, using the entry the walk just handed
            // over.
            ListFolder(folder(), {HiddenNames::List, links}, [&](const FolderEntry &entry) {
                if (entry.nameBytes() == QByteArray("to-sub")) {
                    listedInner =
                        ListSubfolder(entry, {HiddenNames::List, links}, [&](const FolderEntry &e) {
                            inner << QString::fromUtf8(e.nameBytes());
                            return true;
                        });
                }
                return true;
            });
            // An empty optional would mean "to-sub" was never visited. Under AsLinks,
            // ListSubfolder must refuse the link and return false.
            QCOMPARE(listedInner, std::optional<bool>(links == Links::Follow));
            QCOMPARE(inner, links == Links::Follow ? QStringList{"inner.txt"} : QStringList());
        }
        // Empty braces give the default rules.
        QVERIFY(!ListFolder(folder() + "/missing", {}, [](const FolderEntry &) { return true; }));
        int seen = 0;
        // The visit answers true for the first entry and false for the second (2 < 2 fails). The
        // walk stops after two entries, yet ListFolder still reports success.
        QVERIFY(ListFolder(folder(), {}, [&](const FolderEntry &) { return ++seen < 2; }));
        QCOMPARE(seen, 2);
    }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
