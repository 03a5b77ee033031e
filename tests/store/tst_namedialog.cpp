#include "settings/inifile.h"
#include "store/ui/namedialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `answer` on the name window once it is shown modally and active; a window the
// answer left open (a failed check) is cancelled, so the test goes on.
void whenShown(std::function<void(Dialog *)> answer) {
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto closeLeftOpen = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        QVERIFY(QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }));
        answer(dialog);
    });
}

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
    void folderNamesGetNoExtension();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

void TstNameDialog::init() {
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("QUILLO_HOME", m_home->path().toUtf8());
}

void TstNameDialog::presetSelectedAndKindAppended() {
    QString caption;
    whenShown([&](Dialog *d) {
        caption = d->windowTitle();
        QVERIFY(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(d->Option2->isChecked());
        QCOMPARE(d->Text1->selectedText(), QStringLiteral("Новый документ"));
        QCOMPARE(d->Text1->maxLength(), 200);
        // Typing replaces the selected preset; a name with an extension gets another.
        QTest::keyClicks(d->Text1, QStringLiteral("notes.txt"));
        d->cmdOk->click();
    });
    QCOMPARE(
        InputBoXx(nullptr, QStringLiteral("UserFiles/a"), false, QStringLiteral("Новый документ")),
        QStringLiteral("notes.txt.rtf"));
    QCOMPARE(caption, QStringLiteral("UserFiles/a"));
    QCOMPARE(dialogMode(), QStringLiteral("False"));

    whenShown([&](Dialog *d) {
        caption = d->windowTitle();
        d->Text1->clear();
        d->cmdOk->click();
    });
    QCOMPARE(InputBoXx(nullptr, QString(), false), QStringLiteral(".rtf"));
    QCOMPARE(caption, QStringLiteral("Name"));
}

void TstNameDialog::typingAndPastingDropForbiddenCharacters() {
    QString typed;
    int caret = -1;
    whenShown([&](Dialog *d) {
        d->Text1->clear();
        QTest::keyClicks(d->Text1, QStringLiteral("a:b"));
        d->Text1->setCursorPosition(1);
        QApplication::clipboard()->setText(QStringLiteral("<x|y>\r\n"));
        d->Text1->paste();
        typed = d->Text1->text();
        caret = d->Text1->cursorPosition();
        d->cmdCancel->click();
    });
    InputBoXx(nullptr, QString(), false);
    QCOMPARE(typed, QStringLiteral("axyb"));
    QCOMPARE(caret, 3);
}

void TstNameDialog::textKindIsRemembered() {
    whenShown([](Dialog *d) {
        d->Option1->setChecked(true);
        d->cmdOk->click();
    });
    QCOMPARE(InputBoXx(nullptr, QString(), false, QStringLiteral("n")), QStringLiteral("n.txt"));
    QCOMPARE(dialogMode(), QStringLiteral("True"));

    // The next window starts with "Text" chosen.
    bool textChosen = false;
    whenShown([&](Dialog *d) {
        textChosen = d->Option1->isChecked();
        d->cmdOk->click();
    });
    QCOMPARE(InputBoXx(nullptr, QString(), false, QStringLiteral("m")), QStringLiteral("m.txt"));
    QVERIFY(textChosen);
}

void TstNameDialog::cancelAndCloseGiveStar() {
    whenShown([](Dialog *d) { d->cmdCancel->click(); });
    QCOMPARE(InputBoXx(nullptr, QString(), false, QStringLiteral("n")), QStringLiteral("*"));
    whenShown([](Dialog *d) { d->close(); });
    QCOMPARE(InputBoXx(nullptr, QString(), true, QStringLiteral("n")), QStringLiteral("*"));
}

void TstNameDialog::folderNamesGetNoExtension() {
    bool optionsEnabled = true;
    whenShown([&](Dialog *d) {
        optionsEnabled = d->Option1->isEnabled() || d->Option2->isEnabled();
        d->cmdOk->click();
    });
    QCOMPARE(InputBoXx(nullptr, QStringLiteral("UserFiles"), true, QStringLiteral("Новая папка")),
             QStringLiteral("Новая папка"));
    QVERIFY(!optionsEnabled);
}

QTEST_MAIN(TstNameDialog)
#include "tst_namedialog.moc"
