/*
 * Tests ChooseProgramFolder, which picks the program's data folder from a ProgramFolderPlaces
 * built from QUILLO_HOME, the executable's folder, XDG_DATA_HOME and the home folder. The rows set
 * the order. A non-empty QUILLO_HOME wins and comes back cleaned of ".." with a trailing slash.
 * Otherwise an executable folder without the build mark is used as it is. Otherwise the result is
 * XDG_DATA_HOME/quillo/, or home/.local/share/quillo/ when XDG_DATA_HOME is empty. Each expected
 * result ends with a slash.
 */
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestProgramFolder : public QObject {
    Q_OBJECT

private slots:
    // "<t>" stands for a temporary folder; the executable's folder is <t>/exe, a build folder
    // (with CMake's cache) when `buildFolder` is set.
    void chooseProgramFolder_data() {
        QTest::addColumn<QString>("quilloHome");
        QTest::addColumn<bool>("buildFolder");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a build folder: the user's data folder") << "" << true << "<t>/data"
                                                                << "<t>/data/quillo/";
        QTest::newRow("a build folder, no XDG_DATA_HOME") << "" << true << ""
                                                          << "<t>/home/.local/share/quillo/";
        QTest::newRow("a portable copy: its own folder") << "" << false << "<t>/data"
                                                         << "<t>/exe/";
        QTest::newRow("QUILLO_HOME first") << "<t>/q" << false << "<t>/data"
                                           << "<t>/q/";
        // Here "q/../p/" must collapse to "p/" even though the executable's folder is a build
        // folder.
        QTest::newRow("QUILLO_HOME cleaned") << "<t>/q/../p/" << true << ""
                                             << "<t>/p/";
        QTest::newRow("XDG_DATA_HOME with a trailing slash") << "" << true << "<t>/data/"
                                                             << "<t>/data/quillo/";
    }
    void chooseProgramFolder() {
        QFETCH(QString, quilloHome);
        QFETCH(bool, buildFolder);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString exe = dir.filePath("exe");
        QVERIFY(QDir().mkpath(exe));
        // Only the mark file's presence matters, so it is created empty.
        if (buildFolder) {
            QFile cache(exe + "/" + BuildFolderMarkName);
            QVERIFY(cache.open(QIODevice::WriteOnly));
        }
        // QString::replace edits quilloHome and dataHome in place before they go into the places.
        // The home folder is only named and never created.
        const ProgramFolderPlaces places{quilloHome.replace("<t>", dir.path()), exe,
                                         dataHome.replace("<t>", dir.path()), dir.filePath("home")};
        // The expected path gets the same substitution, so rows can be written independently of
        // the temporary path.
        QCOMPARE(ChooseProgramFolder(places), expected.replace("<t>", dir.path()));
    }
};

QTEST_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
