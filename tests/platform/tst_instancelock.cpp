#include "platform/instancelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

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

    // An instance started with another runtime folder (another session) still finds the
    // program folder taken; once the first one ends, it starts.
    void lockHoldsAcrossRuntimeFolders() {
        QTemporaryDir dir;
        QTemporaryDir runtimeA;
        QTemporaryDir runtimeB;
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtimeA.path().toLocal8Bit());
        auto first = std::make_unique<InstanceLock>(dir.path());
        QVERIFY(first->acquire());
        QVERIFY(!first->previousRunEndedAbruptly());
        qputenv("XDG_RUNTIME_DIR", runtimeB.path().toLocal8Bit());
        InstanceLock second(dir.path());
        QVERIFY(InstanceLock::lockPathFor(dir.path()).startsWith(runtimeB.path()));
        QVERIFY(!second.acquire());
        first.reset();
        QVERIFY(second.acquire());
        // The first one ended normally.
        QVERIFY(!second.previousRunEndedAbruptly());
        qputenv("XDG_RUNTIME_DIR", previous);
    }

    // A lock left in the program folder by an instance that was killed does not block, and
    // tells the next one that the last run did not end normally.
    void lockOfAKilledInstance() {
        QTemporaryDir dir;
        const pid_t child = ::fork();
        if (child == 0) {
            QLockFile lock(InstanceLock::folderLockPathFor(dir.path()));
            ::_exit(lock.tryLock(0) ? 0 : 1); // no unlock: the file stays, as after a kill
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFile::exists(InstanceLock::folderLockPathFor(dir.path())));
        InstanceLock next(dir.path());
        QVERIFY(next.acquire());
        QVERIFY(next.previousRunEndedAbruptly());
    }
};

QTEST_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
