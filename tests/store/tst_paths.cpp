/*
 * Checks the path helpers that locate the store's folders and that show, split and classify item
 * paths. Where the program folder matters, a test points the QUILLO_HOME environment variable at a
 * QTemporaryDir and reads ProgramFolder back. It then restores the saved value. DisplayPath
 * shortens full paths inside this program folder's UserFiles store to paths starting at
 * "UserFiles". The splitting and classifying helpers work on the path text alone.
 */
#include "store/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    // "<p>" stands for the program folder, which is `home` below a temporary folder.
    void displayPath_data() {
        // home is the program folder's place below the temporary folder, so rows can put it under
        // folders whose names contain "UserFiles".
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document") << "q"
                                  << "<p>UserFiles/Notes/a.rtf"
                                  << "UserFiles/Notes/a.rtf";
        QTest::newRow("root key") << "q"
                                  << "<p>UserFiles/"
                                  << "UserFiles/";
        QTest::newRow("root without slash") << "q"
                                            << "<p>UserFiles"
                                            << "UserFiles";
        // Only the leading program folder is removed, so an inner folder also named UserFiles
        // stays in the result.
        QTest::newRow("store holding a folder UserFiles") << "q"
                                                          << "<p>UserFiles/UserFiles/a.txt"
                                                          << "UserFiles/UserFiles/a.txt";
        // "UserFiles" text inside the program folder's own path does not disturb the match,
        // because the whole program folder is matched first.
        QTest::newRow("program folder below UserFilesBackup") << "UserFilesBackup/q"
                                                              << "<p>UserFiles/N/a.txt"
                                                              << "UserFiles/N/a.txt";
        QTest::newRow("program folder below a folder UserFiles") << "x/UserFiles/q"
                                                                 << "<p>UserFiles/N/a.txt"
                                                                 << "UserFiles/N/a.txt";
        QTest::newRow("program folder named UserFiles") << "UserFiles"
                                                        << "<p>UserFiles/a.txt"
                                                        << "UserFiles/a.txt";
        // Anything but this program folder's store is left as it is.
        QTest::newRow("another program's store") << "q"
                                                 << "/x/UserFiles/a.txt"
                                                 << "/x/UserFiles/a.txt";
        // The store name must be followed by a slash or the end, so "UserFilesOld" keeps its full
        // path.
        QTest::newRow("a name only starting with UserFiles") << "q"
                                                             << "<p>UserFilesOld/a.txt"
                                                             << "<p>UserFilesOld/a.txt";
        // Case counts: "userfiles" is not the store.
        QTest::newRow("case-sensitive") << "q"
                                        << "<p>userfiles/a.txt"
                                        << "<p>userfiles/a.txt";
        // A path not starting with the program folder is returned unchanged.
        QTest::newRow("a display path already") << "q"
                                                << "UserFiles/a.txt"
                                                << "UserFiles/a.txt";
        QTest::newRow("none") << "q"
                              << "a.txt"
                              << "a.txt";
    }
    // Sets QUILLO_HOME with a trailing slash and checks ProgramFolder returns it as given. It then
    // replaces "<p>" in both the path and the expected value before comparing.
    void displayPath() {
        QFETCH(QString, home);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The old value is kept so it can be put back for later tests in the same process.
        const QByteArray saved = qgetenv("QUILLO_HOME");
        qputenv("QUILLO_HOME", (dir.path() + "/" + home + "/").toUtf8());
        const QString programFolder = ProgramFolder();
        QCOMPARE(programFolder, dir.path() + "/" + home + "/");
        path.replace("<p>", programFolder);
        expected.replace("<p>", programFolder);
        QCOMPARE(DisplayPath(path), expected);
        qputenv("QUILLO_HOME", saved);
    }

    // A trailing slash marks a folder: the parent ends with a slash, and a folder's last part
    // keeps its own slash.
    void parentAndLastPart_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("last");
        QTest::newRow("document") << "UserFiles/Notes/a.rtf"
                                  << "UserFiles/Notes/"
                                  << "a.rtf";
        QTest::newRow("folder with slash") << "UserFiles/Notes/"
                                           << "UserFiles/"
                                           << "Notes/";
        // With no slash the parent is empty and the whole text is the last part.
        QTest::newRow("name only") << "a.rtf"
                                   << ""
                                   << "a.rtf";
        QTest::newRow("top folder") << "UserFiles/"
                                    << ""
                                    << "UserFiles/";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("full path") << "/p/UserFiles/x"
                                   << "/p/UserFiles/"
                                   << "x";
    }
    void parentAndLastPart() {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QFETCH(QString, last);
        QCOMPARE(ParentPath(path), parent);
        QCOMPARE(LastPathPart(path), last);
    }

    // Only the last extension decides the kind, in any letter case. A trailing slash makes a
    // folder key, which is never rich text even when named ".rtf"; an empty path is neither.
    void kindAndFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("richText");
        QTest::addColumn<bool>("folderKey");
        QTest::newRow("rtf") << "/a/b.rtf" << true << false;
        QTest::newRow("RTF upper") << "/a/b.RTF" << true << false;
        QTest::newRow("Zotix mixed") << "/a/b.Zotix" << true << false;
        QTest::newRow("txt.rtf") << "/a/b.txt.rtf" << true << false;
        QTest::newRow("rtf.txt") << "/a/b.rtf.txt" << false << false;
        QTest::newRow("no extension") << "/a/README" << false << false;
        QTest::newRow("other extension") << "/a/b.doc" << false << false;
        QTest::newRow("folder named .rtf") << "/a/b.rtf/" << false << true;
        QTest::newRow("root key") << "/p/UserFiles/" << false << true;
        QTest::newRow("placeholder") << "" << false << false;
    }
    void kindAndFolder() {
        QFETCH(QString, path);
        QFETCH(bool, richText);
        QFETCH(bool, folderKey);
        QCOMPARE(DocumentKindOf(path) == DocumentKind::RichText, richText);
        QCOMPARE(IsFolderKey(path), folderKey);
    }

    // QUILLO_HOME without a trailing slash still gives a program folder ending in "/", with
    // UserFilesFolder as "UserFiles/" below it.
    void programFolderComesFromQuilloHome() {
        QTemporaryDir dir;
        const QByteArray saved = qgetenv("QUILLO_HOME");
        qputenv("QUILLO_HOME", dir.path().toUtf8()); // without the trailing slash
        QCOMPARE(ProgramFolder(), dir.path() + "/");
        QCOMPARE(UserFilesFolder(), dir.path() + "/UserFiles/");
        qputenv("QUILLO_HOME", saved);
    }
};

QTEST_MAIN(TestPaths)
#include "tst_paths.moc"
