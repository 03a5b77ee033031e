/*
 * Starts the main window in a fresh temporary home and checks what it makes of its settings files,
 * pref.ini and ExpandedList: the window's size and place in twips, folders expanded again, odd
 * names kept as one line each, damaged or oversized files set aside, a full disk or an unwritable
 * folder left without writes, and a second start refused. init gives each test a new home and a
 * new message recorder, and cleanup drops them in reverse order. The helpers write names by their
 * raw bytes through NativePath, and they count file events with inotify, so the writes made at
 * close can be counted for each file.
 */
#include "app/form1.h"
#include "platform/nativepath.h"
#include "settings/inifile.h"
#include "settings/twips.h"
#include "store/ui/treenodes.h"

#include "fulldisk.h"
#include "messagerecorder.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders and files by their exact bytes: the names need not be UTF-8.
bool makeFolder(const QString &path) {
    // Returns true only when the folder was newly made: an existing folder makes mkdir fail. The
    // 0777 mode is still reduced by the process umask.
    return ::mkdir(NativePath(path).constData(), 0777) == 0;
}
bool makeFile(const QString &path, const QByteArray &bytes) {
    // O_TRUNC cuts an existing file to zero first, so afterwards the file holds exactly `bytes`.
    const int fd = ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return false;
    // A single write with no retry, so a short write counts as failure. A -1 error also differs
    // from the size.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // The descriptor is closed even after a failed write, and the result is true only if the write
    // and the close both succeeded.
    return ::close(fd) == 0 && ok;
}

// Counts, by name, the files of a folder that were created, replaced, written or deleted
// while it watched: each time a file's content changes on disk counts once.
class FileChangeCounter {
public:
    // inotify watches only this folder, not its subfolders. IN_NONBLOCK lets changes() read until
    // the queue is empty instead of blocking; if init fails, isValid() is false.
    explicit FileChangeCounter(const QString &folder) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, NativePath(folder).constData(),
                                IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
    }
    ~FileChangeCounter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    // The changes seen so far; a lost event (the queue overflowed) counts as many.
    QHash<QString, int> changes() {
        // The alignment lets the cast to inotify_event below read an aligned header. One read of
        // 64 KiB can return many events.
        alignas(struct inotify_event) char buffer[64 * 1024];
        for (;;) {
            // On the non-blocking descriptor an empty queue makes read return -1, which ends the
            // draining.
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            // Events vary in length: a fixed header followed by `len` bytes of NUL-padded name, so
            // `at` moves over both.
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                // An overflow event carries no name. Adding a million makes the caller's
                // comparison with the expected counts fail instead of passing with events lost.
                if (event->mask & IN_Q_OVERFLOW)
                    m_counts[QStringLiteral("<overflow>")] += 1000000;
                else if (event->len > 0)
                    ++m_counts[QString::fromUtf8(event->name)];
                at += ssize_t(sizeof(struct inotify_event) + event->len);
            }
        }
        // m_counts is never reset, so each call returns the totals since construction, not just
        // the new events.
        return m_counts;
    }

private:
    int m_fd = -1;
    QHash<QString, int> m_counts;
};

// A file far past the size of any settings file: the given head, then junk keys.
QByteArray oversized(const QByteArray &head) {
    QByteArray big = head;
    // Each filler line is 5 + 90 + 2 = 97 bytes. Appending until 20 MiB (20,971,520 bytes) adds
    // about 216,000 of them after the head.
    const QByteArray filler = "Junk=" + QByteArray(90, 'j') + "\r\n";
    while (big.size() < 20 * 1024 * 1024)
        big += filler;
    return big;
}

QString pref(const QString &section, const QString &key) {
    // "<missing>" tells an absent key from an empty value: NowDocPath written as "" reads back as
    // "", not "<missing>".
    return ReadIniValue(PrefIniPath(), section, key, QStringLiteral("<missing>"));
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    std::optional<MessageRecorder> messages;

private slots:
    void init() {
        home.emplace();
        messages.emplace();
    }
    void cleanup() {
        messages.reset();
        home.reset();
    }

    // Qt's buttons speak Russian from the first message box on, before any font dialog was
    // opened (which once brought the translation in).
    void messageBoxButtonsAreRussianFromTheStart_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QString("&Да");
        QTest::newRow("no") << int(QMessageBox::No) << QString("&Нет");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QString("Отмена");
    }
    void messageBoxButtonsAreRussianFromTheStart() {
        QFETCH(int, button);
        QFETCH(QString, caption);
        // Only a Form1 is constructed, with no Form_Load and no font dialog, before the box is
        // made; its captions must already be Russian at that point.
        Form1 form;
        QMessageBox box;
        box.setStandardButtons(QMessageBox::StandardButton(button));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), caption);
    }

    void firstStart() {
        Form1 form;
        QVERIFY(form.Form_Load());
        QVERIFY(QFileInfo(home->filePath("UserFiles")).isDir());
        QVERIFY(QFileInfo(home->filePath("QPK")).isDir());
        // "Interface" is written at once; nothing else yet.
        QCOMPARE(pref("Form", "Interface"), QString("False"));
        QCOMPARE(pref("Form", "X"), QString("<missing>"));

        // Converts between pixels and twips. At 15 twips per pixel, 8000 twips is about 533 px and
        // 7000 twips about 467 px.
        const double tpp = TwipsPerPixel();
        // 8000 x 7000 twips, wider where the editor's toolbar needs it (within the screen).
        const double width = PixelsToTwips(form.width(), tpp);
        QVERIFY(form.width() >= TwipsToPixels(8000, tpp));
        QVERIFY(form.width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
        QCOMPARE(form.height(), TwipsToPixels(7000, tpp));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centres the form: half the screen minus half the form, in twips. For a 1080 px screen at
        // 15 tpp, top = 8100 - 3500 = 4600 twips, about 307 px. 3500 is half of the 7000-twip
        // height.
        const int left = TwipsToPixels(screen.width() * tpp / 2 - width / 2, tpp);
        const int top = TwipsToPixels(screen.height() * tpp / 2 - 3500, tpp);
        QCOMPARE(form.pos(), QPoint(left, top));
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMaximized() && !form.isMinimized());
        QCOMPARE(form.statusPanel(4)->text().left(5), QString("Ver. "));
        QCOMPARE(form.TreeView1()->topLevelItemCount(), 1);
        QCOMPARE(form.TreeView1()->topLevelItem(0)->text(0), QString("UserFiles"));

        form.close();
        QCOMPARE(pref("Form", "MinOrNorm"), QString("0"));
        QCOMPARE(pref("Form", "Visible"), QString("True"));
        QCOMPARE(pref("Form", "NowDocPath"), QString(""));
        // Form/X holds the window's width in twips, not its place; the place is stored under
        // FormPos.
        QCOMPARE(pref("Form", "X"), RealToIni(PixelsToTwips(form.width(), tpp)));
        // Only the root was open: the list holds just its count.
        QCOMPARE(readFile(ExpandedListPath()), QByteArray("[Expanded]\r\nCount=0\r\n"));
    }

    void closeWhileMaximizedKeepsStoredPlace() {
        // MinOrNorm 2 starts the window maximized. Closing it then must keep the stored place and
        // size, not write the maximized geometry.
        WriteIniValue(PrefIniPath(), "FormPos", "X", "1500");
        WriteIniValue(PrefIniPath(), "FormPos", "Y", "1200");
        WriteIniValue(PrefIniPath(), "Form", "X", "9000");
        WriteIniValue(PrefIniPath(), "Form", "Y", "6000");
        WriteIniValue(PrefIniPath(), "Form", "MinOrNorm", "2");
        Form1 form;
        QVERIFY(form.Form_Load());
        QVERIFY(form.isMaximized());
        form.close();
        QCOMPARE(pref("Form", "MinOrNorm"), QString("2"));
        QCOMPARE(pref("FormPos", "X"), QString("1500"));
        QCOMPARE(pref("FormPos", "Y"), QString("1200"));
        QCOMPARE(pref("Form", "X"), QString("9000"));
        QCOMPARE(pref("Form", "Y"), QString("6000"));
    }

    void positionOffEveryScreenComesBack() {
        // A place far beyond any screen, in twips: the window must still overlap the primary
        // screen's available area.
        WriteIniValue(PrefIniPath(), "FormPos", "X", "-900000");
        WriteIniValue(PrefIniPath(), "FormPos", "Y", "900000");
        Form1 form;
        QVERIFY(form.Form_Load());
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().intersects(form.geometry()));
    }

    void expandedFoldersSurviveARestart() {
        // Only A and A/A1 get expanded. Keys are absolute paths ending in "/", while the list
        // stores paths relative to the home, numbered from 1.
        for (const char *d : {"UserFiles/A/A1/deep", "UserFiles/A/A2/x", "UserFiles/B/y"})
            QDir().mkpath(home->filePath(d));
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            const QString root = home->path() + "/UserFiles/";
            for (const char *key : {"A/", "A/A1/"})
                FindNodeByKey(form.TreeView1(), root + key)->setExpanded(true);
            form.close();
        }
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "Count", ""), QString("2"));
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "1", ""), QString("UserFiles/A/"));
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "2", ""), QString("UserFiles/A/A1/"));

        // A stored folder deleted meanwhile is skipped; the others still open. An old list
        // written with "\" separators is read too.
        QDir(home->filePath("UserFiles/A/A1")).removeRecursively();
        // Entry 2 now names the deleted A1, and a third entry in the backslash spelling is added
        // by raising Count to 3.
        WriteIniValue(ExpandedListPath(), "Expanded", "Count", "3");
        WriteIniValue(ExpandedListPath(), "Expanded", "3", "UserFiles\\B\\");
        Form1 form;
        QVERIFY(form.Form_Load());
        const QString root = home->path() + "/UserFiles/";
        QVERIFY(FindNodeByKey(form.TreeView1(), root + "A/")->isExpanded());
        QVERIFY(FindNodeByKey(form.TreeView1(), root + "B/")->isExpanded());
        // The deleted folder has no node, so the lookup returns null.
        QVERIFY(!FindNodeByKey(form.TreeView1(), root + "A/A1/"));
    }

    // Names that the settings files cannot hold as they are: the folder expanded at close
    // opens again, and the document open at close is open again, at the next start.
    void oddNamesSurviveARestart_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("line break") << "line\nbreak";
        QTest::newRow("CR LF") << "two\r\nlines";
        // Raw bytes that are not valid UTF-8, made into a path the same way the program reads
        // names from disk.
        QTest::newRow("not utf-8 (cp1251)") << PathFromNative("\xcf\xe0\xef\xea\xe0 \xff");
        QTest::newRow("blanks around a word") << "  padded ";
        QTest::newRow("percent codes") << "100%0A%25";
        QTest::newRow("backslash") << "back\\slash";
        QTest::newRow("quoted") << "\"quoted\"";
    }
    void oddNamesSurviveARestart() {
        QFETCH(QString, name);
        const QString root = home->path() + "/UserFiles/";
        QVERIFY(QDir().mkpath(root));
        // The folder is not on the way to the document: only the list expands it.
        QVERIFY(makeFolder(root + name));
        QVERIFY(makeFolder(root + name + "/inner"));
        // The document sits beside the folder as name + ".txt", so opening it does not expand the
        // folder; only the stored list can.
        const QString document = root + name + ".txt";
        QVERIFY(makeFile(document, "the note"));
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            QTreeWidgetItem *folder = FindNodeByKey(form.TreeView1(), root + name + "/");
            QVERIFY(folder);
            folder->setExpanded(true);
            // The path set here is what the close stores as NowDocPath.
            form.setCurrentDocumentPath(document);
            QVERIFY(form.LoadFileNow(document, true));
            form.close();
        }
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "Count", ""), QString("1"));
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "1", ""), "UserFiles/" + name + "/");
        QCOMPARE(pref("Form", "NowDocPath"), document);
        // Each stored value is one line: the files hold their keys and nothing else.
        for (const QString &file : {PrefIniPath(), ExpandedListPath()}) {
            for (const QByteArray &line : readFile(file).split('\n')) {
                QVERIFY2(line.isEmpty() || line.startsWith('[') || line.contains('='),
                         line.constData());
            }
        }

        Form1 form;
        QVERIFY(form.Form_Load());
        QCOMPARE(form.currentDocumentPath(), document);
        QCOMPARE(form.TXT()->toPlainText(), QString("the note"));
        QTreeWidgetItem *folder = FindNodeByKey(form.TreeView1(), root + name + "/");
        QVERIFY(folder);
        QVERIFY(folder->isExpanded());
    }

    // A start on a full disk leaves pref.ini as it was, and so does the close.
    void fullDiskKeepsSettings() {
        // fill() takes all free space, so any write on this file system fails. QUILLO_HOME moves
        // the program's home onto it.
        SmallFileSystem fs;
        if (!fs.isMounted())
            QSKIP("needs root to mount a small tmpfs");
        qputenv("QUILLO_HOME", fs.path().toUtf8());
        QVERIFY(QDir().mkpath(fs.path() + "UserFiles/A/B"));
        QVERIFY(QDir().mkpath(fs.path() + "QPK"));
        // Compared byte for byte after the start and again after the close, and no message may
        // appear: a full disk must leave these files untouched and silent.
        const QByteArray settings = "[Form]\r\nX=9000\r\nY=6000\r\nInterface=True\r\n"
                                    "NowDocPath=\r\n";
        const QByteArray list = "[Expanded]\r\n1=UserFiles/A/\r\nCount=1\r\n";
        writeFile(PrefIniPath(), settings);
        writeFile(ExpandedListPath(), list);
        fs.fill();
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            QCOMPARE(readFile(PrefIniPath()), settings);
            QVERIFY(FindNodeByKey(form.TreeView1(), fs.path() + "UserFiles/A/")->isExpanded());
            form.close();
        }
        QCOMPARE(readFile(PrefIniPath()), settings);
        QCOMPARE(readFile(ExpandedListPath()), list);
        QVERIFY(messages->messages.isEmpty());
    }

    // Settings files far too large to be real are damaged: they are kept aside, the program
    // starts with its defaults, and says so once for each file.
    void oversizedSettingsAreSetAside() {
        // The first run in the empty home gives the default size to compare with.
        QSize firstRunSize;
        {
            Form1 first;
            QVERIFY(first.Form_Load());
            firstRunSize = first.size();
        }
        QVERIFY(QFile::remove(PrefIniPath()));
        const QByteArray settings = oversized("[Form]\r\nMinOrNorm=2\r\nX=9000\r\n");
        const QByteArray list = oversized("[Expanded]\r\nCount=1\r\n1=UserFiles/A/\r\n");
        QVERIFY(QDir().mkpath(home->filePath("UserFiles/A/B")));
        writeFile(PrefIniPath(), settings);
        writeFile(ExpandedListPath(), list);
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            const double tpp = TwipsPerPixel();
            QCOMPARE(form.size(), firstRunSize);
            QCOMPARE(form.height(), TwipsToPixels(7000, tpp));
            QVERIFY(!form.isMaximized());
            QVERIFY(!FindNodeByKey(form.TreeView1(), home->path() + "/UserFiles/A/")->isExpanded());
            QCOMPARE(readFile(PrefIniPath()), QByteArray("[Form]\r\nInterface=False\r\n"));
            // QTRY because the two warnings may arrive through events after Form_Load has
            // returned.
            QTRY_COMPARE(messages->messages.size(), 2);
            for (const QString &file : {PrefIniPath(), ExpandedListPath()}) {
                // The recorder's summary is "icon|title|text" with the icon as a number. Both "%2"
                // take the same file path.
                const QString said =
                    QStringLiteral("%1|Quillo|Файл настроек \"%2\" больше 4 МБ и, видимо, "
                                   "повреждён: он не прочитан, настройки из него сброшены. "
                                   "Прежний файл сохранён как \"%2.damaged\".")
                        .arg(int(QMessageBox::Warning))
                        .arg(file);
                QVERIFY2(messages->summaries().contains(said),
                         qPrintable(messages->summaries().join('\n')));
            }
            form.close();
        }
        // The originals are kept byte for byte under ".damaged", while the close writes the
        // defaults in their place.
        QCOMPARE(readFile(PrefIniPath() + ".damaged"), settings);
        QCOMPARE(readFile(ExpandedListPath() + ".damaged"), list);
        QCOMPARE(pref("Form", "MinOrNorm"), QString("0"));
        QCOMPARE(readFile(ExpandedListPath()), QByteArray("[Expanded]\r\nCount=0\r\n"));
        {
            // A third start on the now small files adds no message, so the count stays at 2.
            Form1 again;
            QVERIFY(again.Form_Load());
            QCoreApplication::processEvents();
            again.close();
        }
        QCOMPARE(messages->messages.size(), 2);
    }

    // Shut-down writes the list of 3,000 expanded folders, and its settings, in one write of
    // each file.
    void shutDownWritesEachFileOnce() {
        const QString root = home->path() + "/UserFiles/";
        QSet<QString> stored;
        QByteArray list = "[Expanded]\r\nCount=3000\r\n";
        // Each folder gets an "inner" subfolder so that it can be expanded. `stored` keeps the
        // relative paths the list should hold after the close.
        for (int i = 0; i < 3000; ++i) {
            const QString folder = QStringLiteral("Папка %1/").arg(i);
            QVERIFY(QDir().mkpath(root + folder + "inner"));
            stored.insert("UserFiles/" + folder);
            list += QByteArray::number(i + 1) + "=UserFiles/" + folder.toUtf8() + "\r\n";
        }
        writeFile(ExpandedListPath(), list);
        Form1 form;
        QVERIFY(form.Form_Load());
        // The counter starts after Form_Load, so only what the close writes in the home folder is
        // counted.
        FileChangeCounter counter(home->path());
        QVERIFY(counter.isValid());
        form.close();

        QHash<QString, int> changes = counter.changes();
        // Hidden files whose names begin ".quillo-" are left out; each settings file must then
        // show exactly one event under its own name.
        changes.removeIf([](const auto &entry) { return entry.key().startsWith(".quillo-"); });
        const QHash<QString, int> expected{{"ExpandedList", 1}, {"pref.ini", 1}};
        QCOMPARE(changes, expected);
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "Count", ""), QString("3000"));
        // Compared as sets, so the order in which the close numbers the folders does not matter.
        QSet<QString> written;
        for (int i = 1; i <= 3000; ++i)
            written.insert(ReadIniValue(ExpandedListPath(), "Expanded", QString::number(i), ""));
        QCOMPARE(written, stored);
        QCOMPARE(pref("Form", "Visible"), QString("True"));
        QCOMPARE(pref("Form", "X"), RealToIni(PixelsToTwips(form.width(), TwipsPerPixel())));
    }

    // A second start on the same program folder, however that folder is spelled: through a
    // symbolic link, or with "." and ".." in its path.
    void secondInstanceIsRefusedAndWritesNothing_data() {
        // The placeholders are replaced at run time: "<folder>/./../<name>" with home /tmp/x/h
        // becomes /tmp/x/h/./../h, the same folder.
        QTest::addColumn<QString>("spelling"); // with the folder's path, name and a link to it
        QTest::newRow("same spelling") << "<folder>";
        QTest::newRow("symbolic link") << "<link>";
        QTest::newRow("symbolic link, trailing slash") << "<link>/";
        QTest::newRow("dot and dot-dot") << "<folder>/./../<name>";
    }
    void secondInstanceIsRefusedAndWritesNothing() {
        QFETCH(QString, spelling);
        QTemporaryDir links;
        const QString link = links.filePath("quillo-link");
        QVERIFY(QFile::link(home->path(), link));
        Form1 first;
        QVERIFY(first.Form_Load());
        const QByteArray prefBefore = readFile(PrefIniPath());
        // Minimized and hidden, so the last check shows that the refused start brought the first
        // window back into view.
        first.showMinimized();
        first.hide(); // as in the tray

        spelling.replace("<link>", link)
            .replace("<folder>", home->path())
            .replace("<name>", QFileInfo(home->path()).fileName());
        qputenv("QUILLO_HOME", spelling.toUtf8());
        {
            Form1 second;
            // A refused start makes Form_Load return false, and even its close must write nothing.
            QVERIFY(!second.Form_Load());
            second.close();
        }
        QCOMPARE(
            messages->summaries(),
            QStringList(
                QStringLiteral("%1|Error|Программа уже запущена").arg(int(QMessageBox::Critical))));
        // pref.ini keeps the bytes the first start wrote, and no ExpandedList exists, since the
        // first window has not closed yet.
        QCOMPARE(readFile(home->filePath("pref.ini")), prefBefore);
        QVERIFY(!QFile::exists(home->filePath("ExpandedList")));
        // The running window came back where the user can see it.
        QTRY_VERIFY(first.isVisible() && !first.isMinimized());
    }

    void damagedSettingsFallBackToDesignedValues() {
        QFile f(PrefIniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Every value is unreadable as its type; TopMost even holds a control byte.
        f.write("[Form]\r\nX=wide\r\nY=\r\nMinOrNorm=zz\r\nInterface=maybe\r\nTopMost=\x01\r\n");
        f.close();
        Form1 form;
        QVERIFY(form.Form_Load());
        const double tpp = TwipsPerPixel();
        // The size falls back to 10575 by 5805 twips, not to the 8000 by 7000 of a first start.
        QCOMPARE(form.size(), QSize(TwipsToPixels(10575, tpp), TwipsToPixels(5805, tpp)));
        QVERIFY(!form.isMaximized());
    }

    void programFolderThatCannotBeWritten() {
        // A folder under /proc cannot be created. The program must still start with an empty root
        // node and show no message.
        qputenv("QUILLO_HOME", "/proc/quillo-cannot-exist/");
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            QCOMPARE(form.TreeView1()->topLevelItemCount(), 1);
            QCOMPARE(form.TreeView1()->topLevelItem(0)->childCount(), 0);
            form.close();
        }
        QVERIFY(messages->messages.isEmpty());
    }
};

// Builds a main that creates the application and runs each private slot, with init before it and
// cleanup after it.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
