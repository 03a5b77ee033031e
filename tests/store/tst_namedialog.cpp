/*
 * Drives the name dialog through InputBoXx and checks what it returns, what its entry shows and
 * what it writes to the settings file. Each test first registers a callback with
 * whenNameDialogShown that acts on the Dialog, then calls InputBoXx. InputBoXx returns the chosen
 * name with any kind extension added, or "*" when the dialog ends without a name. init gives every
 * test a fresh TemporaryHome and settings loaded from its ini file, so a remembered kind never
 * carries over between tests.
 */
#include "answernamedialog.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "store/ui/namedialog.h"
#include "temporaryhome.h"
#include "widgets/glintbutton.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Reads the remembered kind straight from the ini file; the "missing" default shows when the key
// was never written.
QString dialogMode() {
    return ReadIniValue(PrefIniPath(), QStringLiteral("Form"), QStringLiteral("DialogMode"),
                        QStringLiteral("missing"));
}

} // namespace

class TstNameDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void presetSelectedAndKindAppended();
    void typingAndPastingDropForbiddenCharacters();
    void textKindIsRemembered();
    void cancelAndCloseGiveStar();
    void hiddenAndEmptyNamesRefused_data();
    void hiddenAndEmptyNamesRefused();
    void folderNamesGetNoExtension();

private:
    std::optional<TemporaryHome> m_home;
    std::unique_ptr<AppSettings> m_settings;
};

// The old settings are dropped before the home is replaced, so they never outlive the folder they
// were loaded from.
void TstNameDialog::init() {
    m_settings.reset();
    m_home.emplace();
    m_settings = std::make_unique<AppSettings>(PrefIniPath());
    m_settings->load();
}

void TstNameDialog::presetSelectedAndKindAppended() {
    QString caption;
    whenNameDialogShown([&](Dialog *d) {
        caption = d->windowTitle();
        QVERIFY(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(d->Option2->isChecked());
        QCOMPARE(d->Text1->selectedText(), QStringLiteral("Новый документ"));
        QCOMPARE(d->Text1->maxLength(), 200);
        // Typing replaces the selected preset; a name with an extension gets another.
        QTest::keyClicks(d->Text1, QStringLiteral("notes.txt"));
        d->cmdOk->click();
    });
    // The rich kind is chosen, so ".rtf" is appended even to a name that already ends in ".txt".
    QCOMPARE(InputBoXx(nullptr, m_settings.get(), QStringLiteral("UserFiles/a"), false,
                       QStringLiteral("Новый документ")),
             QStringLiteral("notes.txt.rtf"));
    QCOMPARE(caption, QStringLiteral("UserFiles/a"));
    // Closing with the rich kind writes "False" for DialogMode.
    QCOMPARE(dialogMode(), QStringLiteral("False"));

    whenNameDialogShown([&](Dialog *d) {
        caption = d->windowTitle();
        d->Text1->setText(QStringLiteral("n"));
        d->cmdOk->click();
    });
    // With no caption the window is titled "Name", and the text set in the entry still gets
    // ".rtf".
    QCOMPARE(InputBoXx(nullptr, m_settings.get(), QString(), false), QStringLiteral("n.rtf"));
    QCOMPARE(caption, QStringLiteral("Name"));
}

// A name starting with "." would be hidden, and an empty one would leave a document only its
// extension: the entry drops such dots as it drops "/", and "Ok" takes no empty name.
void TstNameDialog::hiddenAndEmptyNamesRefused_data() {
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("result"); // after "Ok", then "Cancel" if still open
    QTest::newRow("empty document") << false << ""
                                    << ""
                                    << "*";
    QTest::newRow("empty folder") << true << ""
                                  << ""
                                  << "*";
    QTest::newRow("hidden document") << false << ".notes"
                                     << "notes"
                                     << "notes.rtf";
    QTest::newRow("hidden folder") << true << ".config"
                                   << "config"
                                   << "config";
    QTest::newRow("only dots") << false << "..."
                               << ""
                               << "*";
    QTest::newRow("dots after a slash") << true << "/..a"
                                        << "a"
                                        << "a";
    QTest::newRow("inner dots kept") << false << "a.b."
                                     << "a.b."
                                     << "a.b..rtf";
}

// Types the row's text key by key so the entry's filter acts as on real typing. Ok is then clicked
// and Return pressed; if the dialog is still open, an empty name was refused, and Cancel makes the
// result "*".
void TstNameDialog::hiddenAndEmptyNamesRefused() {
    QFETCH(bool, folder);
    QFETCH(QString, typed);
    QFETCH(QString, entry);
    QString shown;
    bool okEnabled = true;
    whenNameDialogShown([&](Dialog *d) {
        d->Text1->clear();
        QTest::keyClicks(d->Text1, typed);
        shown = d->Text1->text();
        okEnabled = d->cmdOk->isEnabled();
        d->cmdOk->click();
        QTest::keyClick(d->Text1, Qt::Key_Return);
        if (d->isVisible())
            d->cmdCancel->click();
    });
    QTEST(InputBoXx(nullptr, m_settings.get(), QString(), folder, QStringLiteral("preset")),
          "result");
    QCOMPARE(shown, entry);
    // Ok is enabled exactly when the filtered entry is not empty.
    QCOMPARE(okEnabled, !entry.isEmpty());
}

// The ':' typed in "a:b" is dropped, giving "ab". With the caret after "a", pasting "<x|y>\r\n"
// inserts only "xy", giving "axyb" with the caret at 3.
void TstNameDialog::typingAndPastingDropForbiddenCharacters() {
    QString typed;
    int caret = -1;
    whenNameDialogShown([&](Dialog *d) {
        d->Text1->clear();
        QTest::keyClicks(d->Text1, QStringLiteral("a:b"));
        d->Text1->setCursorPosition(1);
        QApplication::clipboard()->setText(QStringLiteral("<x|y>\r\n"));
        d->Text1->paste();
        typed = d->Text1->text();
        caret = d->Text1->cursorPosition();
        d->cmdCancel->click();
    });
    InputBoXx(nullptr, m_settings.get(), QString(), false);
    QCOMPARE(typed, QStringLiteral("axyb"));
    QCOMPARE(caret, 3);
}

// Option1 is the text kind: choosing it gives ".txt" and writes "True" for DialogMode, which the
// next dialog reads back as its starting choice.
void TstNameDialog::textKindIsRemembered() {
    whenNameDialogShown([](Dialog *d) {
        d->Option1->setChecked(true);
        d->cmdOk->click();
    });
    QCOMPARE(InputBoXx(nullptr, m_settings.get(), QString(), false, QStringLiteral("n")),
             QStringLiteral("n.txt"));
    QCOMPARE(dialogMode(), QStringLiteral("True"));

    // The next window starts with "Text" chosen.
    bool textChosen = false;
    whenNameDialogShown([&](Dialog *d) {
        textChosen = d->Option1->isChecked();
        d->cmdOk->click();
    });
    QCOMPARE(InputBoXx(nullptr, m_settings.get(), QString(), false, QStringLiteral("m")),
             QStringLiteral("m.txt"));
    QVERIFY(textChosen);
}

// Both Cancel and closing the window give "*", for a document and for a folder.
void TstNameDialog::cancelAndCloseGiveStar() {
    whenNameDialogShown([](Dialog *d) { d->cmdCancel->click(); });
    QCOMPARE(InputBoXx(nullptr, m_settings.get(), QString(), false, QStringLiteral("n")),
             QStringLiteral("*"));
    whenNameDialogShown([](Dialog *d) { d->close(); });
    QCOMPARE(InputBoXx(nullptr, m_settings.get(), QString(), true, QStringLiteral("n")),
             QStringLiteral("*"));
}

// For a folder both kind options are disabled, and the name comes back with no extension.
void TstNameDialog::folderNamesGetNoExtension() {
    bool optionsEnabled = true;
    whenNameDialogShown([&](Dialog *d) {
        optionsEnabled = d->Option1->isEnabled() || d->Option2->isEnabled();
        d->cmdOk->click();
    });
    QCOMPARE(InputBoXx(nullptr, m_settings.get(), QStringLiteral("UserFiles"), true,
                       QStringLiteral("Новая папка")),
             QStringLiteral("Новая папка"));
    QVERIFY(!optionsEnabled);
}

QTEST_MAIN(TstNameDialog)
#include "tst_namedialog.moc"
