/*
 * Tests the atomic file writer, the AtomicFileStream and the cleanup of abandoned writes against a
 * real file system. Each case works in a fresh temporary folder. The helpers read, write and list
 * files by their native bytes, so names that are not UTF-8 can be reached and checked. After both
 * successful and failed writes, each case checks that the folder holds no extra entries. The
 * full-disk cases need a small mounted file system and are skipped when it cannot be mounted.
 */
#include "platform/atomicfile.h"
#include "platform/nativepath.h"

#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A read failure returns a marker that no test content equals, so a missing file fails the
// comparison instead of passing as empty. NativePath lets names that are not UTF-8 open by their
// exact bytes.
QByteArray readBytes(const QString &path) {
    std::ifstream in(NativePath(path).toStdString(), std::ios::binary);
    if (!in)
        return "<unreadable>";
    return QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// QVERIFY and QCOMPARE inside a helper only return from the helper: the calling test carries on,
// but the failure is still recorded.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The listing includes hidden names such as ".filler" and skips "." and "..". It is sorted so that
// it can be compared with a fixed list in any order.
QStringList entries(const QString &folder) {
    QStringList names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.toStdString()))
        names.append(QString::fromStdString(entry.path().filename().string()));
    names.sort();
    return names;
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void replacesContentAndKeepsPermissions() {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/note.txt");
        writeBytes(path, "old");
        // ReadOwner, WriteOwner, ReadGroup and ReadOther together are 0600 | 040 | 004 = 0644, the
        // mode checked after the write.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
        QString error;
        QVERIFY2(WriteFileAtomically(path, "new content", &error), qPrintable(error));
        QCOMPARE(readBytes(path), QByteArray("new content"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Masking with 07777 drops the file-type bits from st_mode, leaving only the permission,
        // set-id and sticky bits.
        QCOMPARE(info.st_mode & 07777, mode_t(0644));
        // A single entry shows that no temporary file was left beside the note.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("note.txt")}); // no leftovers
    }

    void writesThroughLinkKeepingIt() {
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/real.txt");
        const QString link = dir.path() + QStringLiteral("/link.txt");
        writeBytes(target, "old");
        QVERIFY(QFile::link(target, link));
        QVERIFY(WriteFileAtomically(link, "via link"));
        // The link must still be a link after the write, and the new content must land in its
        // target rather than replacing the link with a plain file.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(target), QByteArray("via link"));
    }

    // The temporary file has a short name of its own: the longest name the file system takes
    // can still be written.
    void longestNameAndUndecodedName() {
        QTemporaryDir dir;
        // 251 'n' characters plus ".rtf" make a 255-character name; any temporary name made by
        // lengthening this one would be too long to create.
        const QString longName =
            dir.path() + QLatin1Char('/') + QString(251, QLatin1Char('n')) + QStringLiteral(".rtf");
        QString error;
        QVERIFY2(WriteFileAtomically(longName, "{\\rtf1 long}", &error), qPrintable(error));
        QCOMPARE(readBytes(longName), QByteArray("{\\rtf1 long}"));

        const QString cp1251Name =
            dir.path() + QLatin1Char('/') + PathFromNative("\xcf\xf0\xe8\xe2\xe5\xf2.txt");
        QVERIFY2(WriteFileAtomically(cp1251Name, "old name", &error), qPrintable(error));
        // Two entries, the long file and this one, show that the write created no second,
        // re-encoded name.
        QCOMPARE(entries(dir.path()).size(), 2);
        QCOMPARE(readBytes(cp1251Name), QByteArray("old name"));
    }

    void refusesWhatIsNoFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("missing folder") << QStringLiteral("nowhere/note.txt");
        QTest::newRow("trailing slash") << QStringLiteral("note.txt/");
    }
    void refusesWhatIsNoFile() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QString error;
        QVERIFY(!WriteFileAtomically(dir.path() + QLatin1Char('/') + name, "x", &error));
        QVERIFY(!error.isEmpty());
        // The failed call must not have removed or replaced the existing folder.
        QVERIFY(QFileInfo(dir.path() + QStringLiteral("/folder")).isDir());
    }

    void readOnlyFolderLeavesFileAlone() {
        // An effective user id of 0 ignores folder permissions, so the refusal this case expects
        // would not happen.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/note.txt");
        writeBytes(path, "old");
        // With only read and search rights, nothing new can be created in the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        QVERIFY(!WriteFileAtomically(path, "new", &error));
        // Write rights come back before the check, so QTemporaryDir can still delete the folder
        // even if the comparison fails and returns early.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readBytes(path), QByteArray("old"));
    }

    // A full disk fails the write, whatever the size: a small note is not replaced by an
    // empty file, a large one not by a part.
    void fullDiskKeepsOldContent_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("23 bytes") << 23;
        QTest::newRow("100 KiB") << 100 * 1024;
    }
    void fullDiskKeepsOldContent() {
        QFETCH(int, size);
        SmallFileSystem disk;
        if (!disk.isMounted())
            QSKIP("needs root to mount a small tmpfs");
        // The note is written before the disk is filled, so its old content has space and is
        // known.
        const QString path = disk.path() + QStringLiteral("note.rtf");
        writeBytes(path, "{\\rtf1 old}");
        disk.fill();
        QString error;
        QVERIFY(!WriteFileAtomically(path, QByteArray(size, 'a'), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readBytes(path), QByteArray("{\\rtf1 old}"));
        // Only the filler and the untouched note remain; no hidden temporary file was left behind
        // by the failed write.
        QCOMPARE(entries(disk.path()),
                 (QStringList{QStringLiteral(".filler"), QStringLiteral("note.rtf")}));
        disk.removeFiller();
        // Once the filler is gone the same write succeeds, so the earlier failure came from lack
        // of space alone.
        QVERIFY(WriteFileAtomically(path, QByteArray(size, 'a'), &error));
        QCOMPARE(readBytes(path).size(), size);
    }
    // A stream names its file only when complete, and without `replace` never replaces: the
    // complete file then waits for another name. A dropped stream leaves nothing.
    void streamNamesOnlyCompleteFiles_data() {
        // The four rows cover every pairing of an existing target with the replace flag. Only
        // "taken name, kept" refuses the commit.
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("replace");
        QTest::newRow("new name") << false << false;
        QTest::newRow("taken name, kept") << true << false;
        QTest::newRow("taken name, replaced") << true << true;
        QTest::newRow("new name, replacing") << false << true;
    }
    void streamNamesOnlyCompleteFiles() {
        QFETCH(bool, existing);
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/plan.rtf");
        if (existing)
            writeBytes(target, "mine");
        AtomicFileStream stream(dir.path());
        QString error;
        QVERIFY(stream.open(&error));
        QVERIFY(stream.write("new ", 4, &error));
        QVERIFY(stream.write("content", 7, &error));
        // Nothing shows under a name before the commit.
        QCOMPARE(entries(dir.path()).size(), existing ? 1 : 0);
        QCOMPARE(readBytes(stream.temporaryPath()), QByteArray("new content"));
        bool exists = false;
        const bool committed = stream.commit(target, replace, &error, &exists, false);
        // For example, "taken name, kept" has existing true and replace false, so the commit is
        // refused, exists is set, and the target still reads "mine".
        QCOMPARE(committed, !existing || replace);
        QCOMPARE(exists, existing && !replace);
        QCOMPARE(readBytes(target), committed ? QByteArray("new content") : QByteArray("mine"));
        if (!committed) {
            // A refused commit leaves the stream complete and usable, so it can still be committed
            // under another free name.
            QVERIFY(stream.commit(dir.path() + QStringLiteral("/plan 2.rtf"), false, &error));
            QCOMPARE(readBytes(dir.path() + QStringLiteral("/plan 2.rtf")),
                     QByteArray("new content"));
        }
        // A refused first commit leaves two files: the old "mine" and "plan 2.rtf".
        QCOMPARE(entries(dir.path()).size(), committed ? 1 : 2);

        AtomicFileStream dropped(dir.path());
        QVERIFY(dropped.open(&error));
        QVERIFY(dropped.write("lost", 4, &error));
        // abandon() must discard the written bytes, so the entry count is the same as before this
        // stream.
        dropped.abandon();
        QCOMPARE(entries(dir.path()).size(), committed ? 1 : 2);
    }

    // On a full disk the stream's write fails and no file, named or hidden, stays.
    void streamOnFullDisk() {
        SmallFileSystem disk;
        if (!disk.isMounted())
            QSKIP("needs root to mount a small tmpfs");
        disk.fill();
        {
            AtomicFileStream stream(disk.path());
            QString error;
            bool written = stream.open(&error);
            const QByteArray block(64 * 1024, 'a');
            // Sixty-four blocks of 64 KiB make 4 MiB. The loop stops at the first failed write,
            // and open failing counts as a failed write too.
            for (int i = 0; written && i < 64; ++i)
                written = stream.write(block.constData(), block.size(), &error);
            QVERIFY(!written);
            QVERIFY(!error.isEmpty());
        }
        // The stream is destroyed at the end of the block above, so this listing shows that
        // dropping a failed stream leaves nothing but the filler.
        QCOMPARE(entries(disk.path()), QStringList{QStringLiteral(".filler")});
    }

    void leftoverWritesAreRemoved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("where"); // "" the folder, "sub" below it, "link" behind a link
        QTest::addColumn<bool>("held");     // a writer still at work holds it
        QTest::addColumn<bool>("removed");
        // The rows show which names count as leftovers: ".quillo-" followed by six characters, as
        // in "Ab3xYz". Five characters, a "package-" part, or a prefix before the dot keep a file.
        QTest::newRow("in the folder") << ".quillo-Ab3xYz"
                                       << "" << false << true;
        QTest::newRow("in a folder below") << ".quillo-0a9ZZq"
                                           << "sub" << false << true;
        QTest::newRow("held by a writer") << ".quillo-Ab3xYz"
                                          << "" << true << false;
        QTest::newRow("behind a link") << ".quillo-Ab3xYz"
                                       << "link" << false << false;
        QTest::newRow("a package being built") << ".quillo-package-Ab3xYz"
                                               << "" << false << false;
        QTest::newRow("shorter") << ".quillo-Ab3xY"
                                 << "" << false << false;
        QTest::newRow("a note") << "Заметка.txt"
                                << "" << false << false;
        QTest::newRow("another program's") << "x.quillo-Ab3xYz"
                                           << "sub" << false << false;
    }

    // What a killed writer left (a hidden file that was never named) is removed; anything
    // else, and a file a running writer holds, stays.
    void leftoverWritesAreRemoved() {
        QFETCH(QString, name);
        QFETCH(QString, where);
        QFETCH(bool, held);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString folder = dir.path() + QStringLiteral("/store/");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("sub/deeper")));
        QVERIFY(QFile::link(outside.path(), folder + QStringLiteral("sub/link")));
        // "link" puts the file in a folder outside the store that is reached only through the
        // symbolic link under sub.
        const QString file = (where == "link"  ? outside.path() + QLatin1Char('/')
                              : where == "sub" ? folder + QStringLiteral("sub/deeper/")
                                               : folder) +
                             name;
        writeBytes(file, "complete note");
        // The file is opened in every row, so an open descriptor without a lock must not keep a
        // leftover alive; only the flock below does.
        const int holder = ::open(NativePath(file).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        if (held)
            QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        // The call returns how many files it removed. The descriptor is closed only after the
        // call, so the lock is held throughout it.
        QCOMPARE(RemoveLeftoverWrites(folder), removed ? 1 : 0);
        ::close(holder);
        QCOMPARE(QFile::exists(file), !removed);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
