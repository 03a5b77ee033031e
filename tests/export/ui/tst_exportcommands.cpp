// The "Файл" menu's print and export commands, with the save dialog answered by the test.
#include "export/ui/exportcommands.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "settings/preferences.h"

#include "testfiles.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include <optional>

// Drives ExportCommands with a file chooser replaced by a lambda. The lambda records each
// question, reports a fixed filter as the one chosen and answers with a fixed path.
class TestExportCommands : public QObject {
    Q_OBJECT

    struct Asked {
        // The path the chooser was asked to propose, and the filters it was offered.
        QString proposed;
        QStringList filters;
    };

private:
    QTemporaryDir m_dir;
    // Optional so that init can build a fresh AppSettings for each test after removing the
    // settings file.
    std::optional<AppSettings> m_settings;
    QWidget m_window;
    QTextDocument m_note;
    // Counts calls to saveOpenNote, so a test can tell whether an export saved the open note
    // first.
    QString m_folder; // the folder selected in the tree, or empty
    int m_saves = 0;

    // A null note means no note is open. The note's path is always notes/План.rtf in m_dir,
    // whether or not that file exists.
    ExportCommands *makeCommands(const QTextDocument *note, QList<Asked> *asked,
                                 const QString &answer, const QString &filter) {
        ExportCommands::Source source;
        source.document = [note] { return note; };
        source.documentPath = [this] { return m_dir.filePath(QStringLiteral("notes/План.rtf")); };
        source.selectedFolder = [this] { return m_folder; };
        source.saveOpenNote = [this] {
            ++m_saves;
            return true;
        };
        auto *commands = new ExportCommands(&m_window, source, &*m_settings);
        commands->setFileChooser(
            [=](QWidget *, const QString &proposed, const QStringList &filters, QString *chosen) {
                asked->append({proposed, filters});
                *chosen = filter;
                return answer;
            });
        return commands;
    }

private slots:
    // Runs before each test, so settings, the selected folder, the save count and the note's text
    // start the same.
    void init() {
        QFile::remove(PrefIniPath());
        m_settings.emplace(PrefIniPath());
        m_settings->load();
        m_folder.clear();
        m_saves = 0;
        m_note.setPlainText(QStringLiteral("Заметка see https://example.org"));
    }

    void entriesGoIntoTheMenu() {
        QList<Asked> asked;
        ExportCommands *commands = makeCommands(&m_note, &asked, {}, {});
        QMenu file;
        QAction *last = file.addAction(QStringLiteral("Выход"));
        // Entries are inserted before "last": Print, Preview, Export and a separator, then the
        // existing exit entry, five actions in all.
        commands->addTo(&file, last);
        const QList<QAction *> entries = file.actions();
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries[0]->text(), QStringLiteral("Печать…"));
        QCOMPARE(entries[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        QCOMPARE(entries[1]->text(), QStringLiteral("Предварительный просмотр…"));
        QCOMPARE(entries[2]->text(), QStringLiteral("Экспорт документа…"));
        QVERIFY(entries[3]->isSeparator());
        QCOMPARE(entries[4], last);
    }

    // The kind follows the typed extension, else the chosen filter; the folder is kept for
    // the next export, which proposes the note's name there.
    void noteExport_data() {
        // The answer's extension decides the kind even against the filter. "a.txt" with the HTML
        // filter gives plain text starting with the note. "b" has no extension, so the HTML filter
        // decides. An ODT file starts with the zip signature "PK".
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("extension over filter")
            << QStringLiteral("out/a.txt") << QStringLiteral("HTML (*.html)")
            << QByteArray("Заметка");
        QTest::newRow("filter without extension")
            << QStringLiteral("out/b") << QStringLiteral("HTML (*.html)")
            << QByteArray("<!DOCTYPE");
        QTest::newRow("pdf") << QStringLiteral("out/c.pdf") << QStringLiteral("PDF (*.pdf)")
                             << QByteArray("%PDF");
        QTest::newRow("odt") << QStringLiteral("out/d.odt") << QStringLiteral("Текст (*.txt)")
                             << QByteArray("PK");
    }

    void noteExport() {
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        QFETCH(QByteArray, starts);
        QList<Asked> asked;
        const QString target = m_dir.filePath(answer);
        // The chooser answers with a path inside out/, which must exist before the export writes
        // there.
        QDir().mkpath(QFileInfo(target).path());
        ExportCommands *commands = makeCommands(&m_note, &asked, target, filter);
        commands->mnuExportDocument_Click();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].filters,
                 QStringList({QStringLiteral("PDF (*.pdf)"), QStringLiteral("OpenDocument (*.odt)"),
                              QStringLiteral("HTML (*.html)"), QStringLiteral("Markdown (*.md)"),
                              QStringLiteral("Текст (*.txt)")}));
        // The first proposal is the note's own path with .pdf in place of .rtf.
        QCOMPARE(asked[0].proposed, m_dir.filePath(QStringLiteral("notes/План.pdf")));
        QVERIFY2(readFile(target).startsWith(starts), readFile(target).left(40).constData());
        // Exporting a single note never saves it.
        QCOMPARE(m_saves, 0);
        commands->mnuExportDocument_Click();
        // The second proposal keeps the folder of the previous target but uses the note's name
        // again.
        QCOMPARE(asked[1].proposed, QFileInfo(target).absolutePath() + QStringLiteral("/План.pdf"));
    }

    // With a folder selected, the open note is saved and the folder goes into one PDF.
    void folderExport() {
        // With a folder selected, PDF is the only filter, the proposal is the folder's name plus
        // .pdf beside it, and the open note is saved once first.
        m_folder = m_dir.filePath(QStringLiteral("Папка"));
        writeFile(m_folder + QStringLiteral("/one.txt"), "first note\n");
        QList<Asked> asked;
        const QString target = m_dir.filePath(QStringLiteral("folder.pdf"));
        ExportCommands *commands =
            makeCommands(&m_note, &asked, target, QStringLiteral("PDF (*.pdf)"));
        commands->mnuExportDocument_Click();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].filters, QStringList{QStringLiteral("PDF (*.pdf)")});
        QCOMPARE(asked[0].proposed, m_dir.filePath(QStringLiteral("Папка.pdf")));
        QCOMPARE(m_saves, 1);
        QVERIFY(readFile(target).startsWith("%PDF"));
    }

    void nothingOpenAsksNothing() {
        QList<Asked> asked;
        // The note callback returns null, so neither export, print nor preview may ask for a file.
        ExportCommands *commands = makeCommands(nullptr, &asked, QStringLiteral("x.pdf"), {});
        commands->mnuExportDocument_Click();
        commands->mnuPrint_Click();
        commands->mnuPrintPreview_Click();
        QVERIFY(asked.isEmpty());
    }
};

QTEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
