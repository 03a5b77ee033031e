/*
 * Drives ExportPackage against a real main window, with an ExportFrame over its central widget.
 * Each test runs in a temporary home that init() seeds with the folder Работа, holding a 12-byte
 * RTF file and a 4-byte text file in a subfolder, and an empty package folder. Messages go through
 * recorder() instead of real dialogs, so a test reads back what would have been shown and sets the
 * answer to a Yes/No question through m_answer. Checks made while the package is written run from
 * the component's PercentSaved signal, which the frame follows. Checks of the end state run after
 * ExportPackage returns.
 */
#include "packages/packagecomponent.h"
#include "packages/packagefiles.h"
#include "packages/ui/exportframe.h"
#include "store/paths.h"

#include "pixels.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>

#include <memory>

// The export of a branch into a package: the overwrite question, the frame over the window
// while the package is written, and what is reported at the end.
class TestExportFrame : public QObject {
    Q_OBJECT

    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
    };

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<QMainWindow> m_window;
    ExportFrame *m_frame = nullptr;
    // Every message ExportPackage asked to show, in order.
    QList<Message> m_messages;
    // The answer given to any question that offers Yes; init() resets it to Yes for each case.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

    // Builds the message hook for ExportPackage. It records each message, then returns m_answer
    // when Yes is among the buttons and Ok otherwise, as a plain information box would.
    PackageMessage recorder() {
        return [this](QWidget *, QMessageBox::Icon icon, const QString &text,
                      QMessageBox::StandardButtons buttons, const QString &title) {
            m_messages.append({icon, title, text, buttons});
            return buttons.testFlag(QMessageBox::Yes) ? m_answer : QMessageBox::Ok;
        };
    }

private slots:
    void init() {
        m_home = std::make_unique<TemporaryHome>();
        QVERIFY(QDir().mkpath(PackageFolder()));
        writeFile(UserFilesFolder() + "Работа/план.rtf", "{\\rtf1 plan}");
        writeFile(UserFilesFolder() + "Работа/дела/список.txt", "milk");
        m_window = std::make_unique<QMainWindow>();
        m_window->setCentralWidget(new QWidget);
        m_window->resize(800, 500);
        // Created with the window as parent and reached through the raw pointer for the whole
        // test.
        m_frame = new ExportFrame(m_window.get());
        m_window->show();
        m_messages.clear();
        m_answer = QMessageBox::Yes;
    }
    void cleanup() {
        m_window.reset();
        m_home.reset();
    }

    // The frame hides what it lies over (the tree, the bar, the editor).
    void frameHidesWhatIsUnder() {
        // The central widget is filled with magenta. Any magenta pixel inside the frame's
        // rectangle in the grab would mean the frame lets what lies under it show through.
        QPalette loud = m_window->centralWidget()->palette();
        loud.setColor(QPalette::Window, QColor(255, 0, 255));
        m_window->centralWidget()->setPalette(loud);
        m_window->centralWidget()->setAutoFillBackground(true);
        m_frame->centreIn(m_window->centralWidget()->geometry());
        m_frame->show();
        m_frame->raise();
        const QImage shot = m_window->grab().toImage();
        const QRect frame = m_frame->geometry();
        QCOMPARE(PixelsOfColour(shot, frame, QColor(255, 0, 255)), 0);
    }

    // While the package is written the frame is centred in the client area with its title,
    // the window is disabled and cannot be closed; afterwards all is back and the place is
    // named.
    void exportsWithFrame() {
        PackageComponent component;
        m_frame->follow(&component);
        const QString target = PackageTargetFor("Работа");
        int reports = 0;
        // Runs during the write. It checks the visible frame, the disabled window, the title and
        // the centring, then tries to close the window. The window still being visible afterwards
        // shows the close was refused.
        connect(&component, &PackageComponent::PercentSaved, this, [&](int, bool *) {
            ++reports;
            QVERIFY(m_frame->isVisible());
            QVERIFY(!m_window->isEnabled());
            QCOMPARE(m_frame->title(), QStringLiteral("<Папка программы>/QPK/Работа.QPK"));
            QCOMPARE(m_frame->geometry().center(), m_window->centralWidget()->geometry().center());
            m_window->close();
        });
        QVERIFY(ExportPackage(m_window.get(), m_frame, component, UserFilesFolder() + "Работа",
                              target, recorder()));
        // At least one report is needed, or the checks inside the handler never ran.
        QVERIFY(reports > 0);
        QVERIFY(m_window->isVisible());
        QVERIFY(m_window->isEnabled());
        QVERIFY(!m_frame->isVisible());
        QVERIFY(m_frame->title().isEmpty());
        // After the write the bar stays at 100, and Label6 gives the size of the package as it now
        // lies on disk.
        QCOMPARE(m_frame->ExportBar->value(), 100);
        QCOMPARE(m_frame->Label6->text(),
                 "Новый размер: " + PackageComponent::FormatSize(QFileInfo(target).size()));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, QMessageBox::NoIcon);
        QCOMPARE(m_messages[0].text, "Сохраненно сдесь: " + target);
        QCOMPARE(m_messages[0].buttons, QMessageBox::Ok);
        // Four entries: the folder Работа/, план.rtf, the subfolder дела/ and список.txt.
        QCOMPARE(component.ListEntries(target).size(), 4);
    }

    // An existing package is replaced only on "Yes"; "No" returns at once.
    void asksBeforeReplacing_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("no") << int(QMessageBox::No) << false;
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    }
    void asksBeforeReplacing() {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        const QString target = PackageTargetFor("Работа");
        writeFile(target, "old package");
        // The data column is an int, cast back to the button the hook will answer with.
        m_answer = QMessageBox::StandardButton(answer);
        PackageComponent component;
        m_frame->follow(&component);
        bool frameShown = false;
        connect(&component, &PackageComponent::PercentSaved, this,
                [&](int, bool *) { frameShown = m_frame->isVisible(); });
        QCOMPARE(ExportPackage(m_window.get(), m_frame, component, UserFilesFolder() + "Работа",
                               target, recorder()),
                 replaced);
        QVERIFY(!m_messages.isEmpty());
        QCOMPARE(m_messages[0].icon, QMessageBox::Question);
        QCOMPARE(m_messages[0].title, QStringLiteral("Перезаписать"));
        QCOMPARE(m_messages[0].text, QStringLiteral("Файл уже существует\r\nПерезаписать его ?"));
        QCOMPARE(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // On No no progress is ever reported, so frameShown stays false. On Yes the frame was
        // visible while the package was written.
        QCOMPARE(frameShown, replaced);
        QCOMPARE(readFile(target) == "old package", !replaced);
        // On Yes the question is followed by the saved-here message; on No it is the only message.
        QCOMPARE(m_messages.size(), replaced ? 2 : 1);
    }

    // A package that cannot be saved says so and why; nothing claims it was saved.
    void reportsFailure_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("start");
        QTest::newRow("save") << "Работа"
                              << "Не удалось сохранить пакет";
        QTest::newRow("pack") << "нет такой"
                              << "Не удалось создать пакет";
    }
    void reportsFailure() {
        QFETCH(QString, source);
        QFETCH(QString, start);
        const QString target = PackageTargetFor("занято");
        // A folder holding the target's name blocks the save. In the first row the source exists,
        // so packing succeeds and only saving fails. In the second row the source is missing, so
        // the package is never made, and the message says so.
        QVERIFY(QDir().mkpath(target)); // a folder holds the package's name
        PackageComponent component;
        QVERIFY(!ExportPackage(m_window.get(), m_frame, component, UserFilesFolder() + source,
                               target, recorder()));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, QMessageBox::Critical);
        QVERIFY2(m_messages[0].text.startsWith(start), qPrintable(m_messages[0].text));
        QVERIFY(m_window->isEnabled());
        QVERIFY(!m_frame->isVisible());
        // Only that folder remains, so no temporary or partial package is left in the package
        // folder.
        QCOMPARE(
            QDir(PackageFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"занято.QPK"});
    }

    // The package folder removed while Quillo runs is made again by the next export.
    void makesPackageFolderAgain() {
        // The export must make the package folder again before writing into it.
        QVERIFY(QDir(PackageFolder()).removeRecursively());
        PackageComponent component;
        QVERIFY(ExportPackage(m_window.get(), m_frame, component, UserFilesFolder() + "Работа",
                              PackageTargetFor("Работа"), recorder()));
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, QMessageBox::NoIcon);
        QCOMPARE(component.ListEntries(PackageTargetFor("Работа")).size(), 4);
    }

    // Files that could not be read are named after the package was saved.
    void namesSkippedFiles() {
        // A dangling link to a name that does not exist: reading it fails, while the rest of the
        // folder still exports.
        QVERIFY(QFile::link(UserFilesFolder() + "нет", UserFilesFolder() + "Работа/висячая"));
        PackageComponent component;
        QVERIFY(ExportPackage(m_window.get(), m_frame, component, UserFilesFolder() + "Работа",
                              PackageTargetFor("Работа"), recorder()));
        // First comes the saved message, then a Warning that gives the count of skipped files in
        // parentheses and names each one under UserFiles/, followed by more text in parentheses.
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1].icon, QMessageBox::Warning);
        QVERIFY(m_messages[1].text.startsWith("Не удалось прочитать, в пакет не вошли (1):\r\n"
                                              "  UserFiles/Работа/висячая ("));
    }
};

QTEST_MAIN(TestExportFrame)
#include "tst_exportframe.moc"
