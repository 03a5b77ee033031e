#include "store/paths.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void displayPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("document") << "/home/u/q/UserFiles/Notes/a.rtf"
                                  << "UserFiles/Notes/a.rtf";
        QTest::newRow("root key") << "/home/u/q/UserFiles/"
                                  << "UserFiles/";
        QTest::newRow("first of two") << "/x/UserFiles/q/UserFiles/N/a.txt"
                                      << "UserFiles/q/UserFiles/N/a.txt";
        QTest::newRow("case-sensitive") << "/x/userfiles/a.txt"
                                        << "/x/userfiles/a.txt";
        QTest::newRow("none") << "a.txt"
                              << "a.txt";
    }
    void displayPath() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(DisplayPath(path), expected);
    }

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
