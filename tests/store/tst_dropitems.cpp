/*
 * Tests drop handling in three stages: ReadDropSource turns mime data (plain text or a URL list)
 * into one local path or a flag for several items, ClassifyDropSource sorts a path into store,
 * outside or refused, and DropItemInto moves or copies an item into a store folder and reports a
 * DropResult. Each test gets a fresh temporary home and a separate temporary folder beside it,
 * both filled by init. Data rows name paths by prefixes that resolve turns into real paths only
 * inside the test, once init has made the folders.
 */
#include "platform/fileoperation.h"
#include "platform/nativepath.h"
#include "store/dropitems.h"
#include "store/paths.h"

#include "rawnames.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <optional>
#include <unistd.h>

// What a drop names, which dropped paths are taken in, and the move or copy itself.
class TestDropItems : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    // A folder apart from the program folder, standing for places a drop can come from that the
    // store does not own.
    std::optional<QTemporaryDir> m_outside;

    // UserFilesFolder() ends in a slash, so the relative part is appended directly and an empty
    // one gives the store folder with its trailing slash.
    static QString store(const QString &relative = QString()) {
        return UserFilesFolder() + relative;
    }
    // QTemporaryDir::path() has no trailing slash, so one is added; an empty relative part gives
    // the folder with a trailing slash, as store() does.
    QString outside(const QString &relative = QString()) const {
        return m_outside->path() + QLatin1Char('/') + relative;
    }
    // Data rows name paths before each test's folders exist: "store:", "program:" and
    // "outside:" stand for those folders, "up:" for the folder holding the program folder.
    QString resolve(const QString &path) const {
        // Drops the prefix by its length: "store:A/doc.txt" gives "A/doc.txt".
        const auto after = [&path](const char *prefix) { return path.mid(qstrlen(prefix)); };
        if (path.startsWith("store:"))
            return store(after("store:"));
        if (path.startsWith("program:"))
            return ProgramFolder() + after("program:");
        if (path.startsWith("outside:"))
            return outside(after("outside:"));
        // ProgramFolder() ends in a slash, so chopping it first makes absolutePath() return the
        // folder above it rather than the program folder itself.
        if (path == "up:")
            return QFileInfo(ProgramFolder().chopped(1)).absolutePath();
        // Anything without a known prefix, such as "/dev/null" or an empty arrives column, comes
        // back as it was.
        return path;
    }

private slots:
    // Each test starts from a new home, so a move made by one data row never shows up in the next.
    void init() {
        m_home.emplace();
        m_outside.emplace();
        writeFile(store("A/doc.txt"), "doc");
        writeFile(store("A/B/inner.txt"), "inner");
        writeFile(store("C/other.txt"), "other");
        writeFile(ProgramFolder() + "pref.ini", "[x]");
        writeFile(outside("note.txt"), "outside");
        writeFile(outside("folder/a.txt"), "a");
    }
    void cleanup() {
        m_outside.reset();
        m_home.reset();
    }

    // An empty expected path means the data was refused; several is set only when more than one
    // local item is named.
    void readSource_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("several");
        QTest::newRow("a document's key")
            << "/h/UserFiles/a.txt" << QStringList() << "/h/UserFiles/a.txt" << false;
        QTest::newRow("a folder's key loses its slash")
            << "/h/UserFiles/A/" << QStringList() << "/h/UserFiles/A" << false;
        // A trailing CR LF is trimmed, but two lines in the text are refused outright.
        QTest::newRow("a line break after the path") << "/tmp/x.txt\r\n"
                                                     << QStringList() << "/tmp/x.txt" << false;
        QTest::newRow("text holding an address")
            << "file:///tmp/a%20b.txt" << QStringList() << "/tmp/a b.txt" << false;
        QTest::newRow("one local address")
            << "" << QStringList{"file:///tmp/%D0%B0.txt"} << "/tmp/а.txt" << false;
        // With both text and URLs present, the URL decides the path and the text is ignored.
        QTest::newRow("the address wins over its text")
            << "something" << QStringList{"file:///tmp/x"} << "/tmp/x" << false;
        QTest::newRow("several files") << "" << QStringList{"file:///a", "file:///b"} << "" << true;
        QTest::newRow("a web address")
            << "https://example.org/x" << QStringList{"https://example.org/x"} << "" << false;
        QTest::newRow("a remote file address")
            << "" << QStringList{"file://host/tmp/x"} << "" << false;
        QTest::newRow("a relative path") << "notes/a.txt" << QStringList() << "" << false;
        QTest::newRow("two lines") << "/tmp/a\n/tmp/b" << QStringList() << "" << false;
        // A path holding ".." is refused even though it would resolve to a real file.
        QTest::newRow("a way up") << "/h/UserFiles/../pref.ini" << QStringList() << "" << false;
        QTest::newRow("the root folder") << "/" << QStringList() << "" << false;
        QTest::newRow("no data") << "" << QStringList() << "" << false;
    }
    void readSource() {
        QFETCH(QString, text);
        QFETCH(QStringList, urls);
        QFETCH(QString, path);
        QFETCH(bool, several);
        QMimeData data;
        // Text and URLs are set only when given, so the "no data" row builds mime data holding
        // neither.
        if (!text.isEmpty())
            data.setText(text);
        if (!urls.isEmpty()) {
            QList<QUrl> list;
            for (const QString &u : urls)
                list.append(QUrl(u));
            data.setUrls(list);
        }
        const DropSource source = ReadDropSource(&data);
        QCOMPARE(source.path, path);
        QCOMPARE(source.several, several);
    }

    // A file name that is not UTF-8 comes through an address by its exact bytes.
    void readSourceKeepsBytes() {
        QMimeData data;
        // The bytes are percent-encoded with only "/" left as is, so the URL carries them exactly;
        // the comparison holds only if the path read back converts to the same native bytes.
        const QByteArray bytes = QByteArray("/tmp/") + rawnames::kFolder;
        data.setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
        QCOMPARE(NativePath(ReadDropSource(&data).path), bytes);
    }

    // The store folder itself, files of the program folder and any folder holding the program
    // folder are refused alongside missing paths and devices.
    void classify_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<DropSourceKind>("kind");
        QTest::newRow("item of the store") << "store:A/doc.txt" << DropSourceKind::Store;
        QTest::newRow("folder of the store") << "store:A" << DropSourceKind::Store;
        QTest::newRow("the store itself") << "program:UserFiles" << DropSourceKind::Refused;
        QTest::newRow("pref.ini") << "program:pref.ini" << DropSourceKind::Refused;
        QTest::newRow("a folder holding the program folder") << "up:" << DropSourceKind::Refused;
        QTest::newRow("outside file") << "outside:note.txt" << DropSourceKind::Outside;
        QTest::newRow("outside folder") << "outside:folder" << DropSourceKind::Outside;
        QTest::newRow("missing") << "outside:gone.txt" << DropSourceKind::Refused;
        QTest::newRow("a device") << "/dev/null" << DropSourceKind::Refused;
    }
    void classify() {
        QFETCH(QString, path);
        QFETCH(DropSourceKind, kind);
        QCOMPARE(ClassifyDropSource(resolve(path)), kind);
        // Every row also checks that the program folder, named without its trailing slash, is
        // refused.
        QCOMPARE(ClassifyDropSource(ProgramFolder().chopped(1)), DropSourceKind::Refused);
    }

    // Links are not followed in: one to pref.ini would bring the program's own file.
    void classifyRefusesLinksAndUnreadable() {
        QVERIFY(QFile::link(ProgramFolder() + "pref.ini", outside("link.ini")));
        QCOMPARE(ClassifyDropSource(outside("link.ini")), DropSourceKind::Refused);
        // A link to the program folder, then a path through it: refused though the last part names
        // a plain file.
        QVERIFY(QFile::link(ProgramFolder().chopped(1), outside("home")));
        QCOMPARE(ClassifyDropSource(outside("home/pref.ini")), DropSourceKind::Refused);
        // The link checks above run for everyone; only the permission check needs a user whom file
        // modes bind.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        // Leaves the owner write access only, so the file cannot be read.
        QFile::setPermissions(outside("note.txt"), QFileDevice::WriteOwner);
        QCOMPARE(ClassifyDropSource(outside("note.txt")), DropSourceKind::Refused);
    }

    // An empty arrives column means no item is expected to appear; target folders are written with
    // a trailing slash.
    void dropInto_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("operation");
        QTest::addColumn<DropResult>("result");
        QTest::addColumn<QString>("arrives");
        QTest::newRow("move a document")
            << "store:A/doc.txt"
            << "store:C/" << int(FO_MOVE) << DropResult::Done << "store:C/doc.txt";
        QTest::newRow("copy a folder")
            << "store:A"
            << "store:C/" << int(FO_COPY) << DropResult::Done << "store:C/A/B/inner.txt";
        QTest::newRow("move into its own folder")
            << "store:A/doc.txt"
            << "store:A/" << int(FO_MOVE) << DropResult::SameFolder << "";
        // The same drop as the row above, but a copy: its name already exists there, so it is
        // NameTaken rather than SameFolder.
        QTest::newRow("copy into its own folder")
            << "store:A/doc.txt"
            << "store:A/" << int(FO_COPY) << DropResult::NameTaken << "";
        QTest::newRow("move a folder into itself")
            << "store:A"
            << "store:A/" << int(FO_MOVE) << DropResult::Circular << "";
        QTest::newRow("move a folder below itself")
            << "store:A"
            << "store:A/B/" << int(FO_MOVE) << DropResult::Circular << "";
        QTest::newRow("copy a folder below itself")
            << "store:A"
            << "store:A/B/" << int(FO_COPY) << DropResult::Circular << "";
        QTest::newRow("move into a deeper folder")
            << "store:C/other.txt"
            << "store:A/B/" << int(FO_MOVE) << DropResult::Done << "store:A/B/other.txt";
        QTest::newRow("missing source") << "store:A/gone.txt"
                                        << "store:C/" << int(FO_MOVE) << DropResult::Failed << "";
        // The folder AB is never created; the row expects Failed rather than SameFolder or
        // Circular, so A must not count as the same folder as AB or a folder above it.
        QTest::newRow("a file named like the folder's prefix")
            << "store:A/doc.txt"
            << "store:AB/" << int(FO_MOVE) << DropResult::Failed << "";
    }
    void dropInto() {
        QFETCH(QString, source);
        QFETCH(QString, folder);
        QFETCH(int, operation);
        QFETCH(DropResult, result);
        QFETCH(QString, arrives);
        // Resolved here and not in the data function, since the folders exist only after init.
        source = resolve(source);
        folder = resolve(folder);
        arrives = resolve(arrives);
        QString reason;
        QCOMPARE(DropItemInto(source, folder, operation, &reason), result);
        if (!arrives.isEmpty())
            QVERIFY(QFileInfo::exists(arrives));
        if (result == DropResult::Failed)
            QVERIFY(!reason.isEmpty());
        // A move takes the source away; every other outcome leaves it.
        const bool moved = result == DropResult::Done && operation == FO_MOVE;
        // The missing-source row never had its file, so it is excluded from the "still exists"
        // expectation.
        QCOMPARE(QFileInfo::exists(source), !moved && !source.endsWith("gone.txt"));
    }

    // A name the target already holds is never overwritten.
    void nameTakenChangesNothing() {
        // The target already holds a file of that name with other content; both files are read
        // back so neither an overwrite nor a half-done move would pass.
        writeFile(store("C/doc.txt"), "kept");
        QCOMPARE(DropItemInto(store("A/doc.txt"), store("C/"), FO_MOVE), DropResult::NameTaken);
        QCOMPARE(readFile(store("C/doc.txt")), QByteArray("kept"));
        QCOMPARE(readFile(store("A/doc.txt")), QByteArray("doc"));
    }
};

QTEST_GUILESS_MAIN(TestDropItems)
#include "tst_dropitems.moc"
