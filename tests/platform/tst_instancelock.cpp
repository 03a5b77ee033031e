#include "platform/instancelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// One program folder has one lock, however its path is spelled.
class TestInstanceLock : public QObject {
    Q_OBJECT

private slots:
    void oneLockPerFolder_data() {
        QTest::addColumn<QString>("spelling"); // <folder>: the program folder; <link>: a link
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("as spelled") << "<folder>/" << true;
        QTest::newRow("without trailing slash") << "<folder>" << true;
        QTest::newRow("symbolic link") << "<link>/" << true;
        QTest::newRow("link to the parent") << "<parentlink>/home/" << true;
        QTest::newRow("dot and dot-dot") << "<folder>/./sub/../" << true;
        QTest::newRow("relative") << "<relative>/" << true;
        QTest::newRow("another folder") << "<folder>/sub/" << false;
        QTest::newRow("a folder not made yet") << "<folder>/none/../sub/" << false;
    }
    void oneLockPerFolder() {
        QFETCH(QString, spelling);
        QFETCH(bool, sameFolder);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/home";
        QVERIFY(QDir().mkpath(folder + "/sub"));
        QVERIFY(QFile::link(folder, dir.path() + "/link"));
        QVERIFY(QFile::link(dir.path(), dir.path() + "/parentlink"));
        spelling.replace("<folder>", folder)
            .replace("<parentlink>", dir.path() + "/parentlink")
            .replace("<link>", dir.path() + "/link")
            .replace("<relative>", QDir::current().relativeFilePath(folder));

        InstanceLock first(folder + "/");
        QVERIFY(first.acquire());
        InstanceLock second(spelling);
        QCOMPARE(second.acquire(), !sameFolder);
        QCOMPARE(InstanceLock::lockPathFor(spelling) == InstanceLock::lockPathFor(folder + "/"),
                 sameFolder);
    }
};

QTEST_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
