/*
 * Checks FontDialog in two ways: Enter or Escape in the lists of its font part must close the
 * whole dialog with the matching result, and applying a font over a selection that spans two
 * families and sizes must change only what was picked. The second test sends ChangeSelectionFont
 * through a dialog callback set on FontCls; the callback fills a dialog from the starting choice,
 * records whether the family and size fields show empty, sets the row's family or size and returns
 * the dialog's choice.
 */
#include "editor/fontcls.h"
#include "editor/ui/fontdialog.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

namespace {

QTextCharFormat fontFormat(const QString &family, double points) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    return f;
}

// "aaaa" in DejaVu Sans 10, "bbbb" in DejaVu Serif 14.
void twoFonts(QTextDocument &doc) {
    QTextCursor c(&doc);
    c.insertText("aaaa", fontFormat("DejaVu Sans", 10));
    c.insertText("bbbb", fontFormat("DejaVu Serif", 14));
}

// A cursor reports the format of the character just before it, so position 2 reads a character of
// "aaaa" and position 7 one of "bbbb".
QTextCharFormat formatAt(QTextDocument &doc, int position) {
    QTextCursor c(&doc);
    c.setPosition(position);
    return c.charFormat();
}

} // namespace

class TestFontDialog : public QObject {
    Q_OBJECT

private slots:
    // Enter in Qt's lists, and Escape, end the whole dialog, not only its font part (which
    // left an empty window behind).
    void keysEndTheWholeDialog_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter in the faces") << int(Qt::Key_Return) << 0 << int(QDialog::Accepted);
        QTest::newRow("keypad Enter in the styles")
            << int(Qt::Key_Enter) << 1 << int(QDialog::Accepted);
        QTest::newRow("Escape in the faces") << int(Qt::Key_Escape) << 0 << int(QDialog::Rejected);
    }
    void keysEndTheWholeDialog() {
        QFETCH(int, key);
        QFETCH(int, list);
        QFETCH(int, result);
        FontDialog dialog;
        dialog.setChoice(FontChoice{"DejaVu Sans", 120, false, false, false, false, 0});
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The font part must hold at least three list views; the rows take the first as the faces
        // and the second as the styles.
        const QList<QListView *> lists = dialog.fontPart()->findChildren<QListView *>();
        QVERIFY(lists.size() >= 3);
        lists[list]->setFocus();
        QTest::keyClick(lists[list], Qt::Key(key));
        // The dialog itself must be hidden, not only the font part inside it.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
    }

    // Over a selection in two faces and sizes the dialog shows no face and no size; OK then
    // leaves every face and size as it was, and only what the user picks is given.
    void mixedSelectionKeepsFacesAndSizes_data() {
        QTest::addColumn<QString>("pickedFamily"); // empty: none picked
        QTest::addColumn<double>("pickedPoints");  // 0: none picked
        QTest::addColumn<QString>("familyAfterA");
        QTest::addColumn<QString>("familyAfterB");
        QTest::addColumn<double>("pointsAfterA");
        QTest::addColumn<double>("pointsAfterB");
        QTest::newRow("nothing picked") << QString() << 0.0 << "DejaVu Sans"
                                        << "DejaVu Serif" << 10.0 << 14.0;
        QTest::newRow("a face picked") << "DejaVu Sans Mono" << 0.0 << "DejaVu Sans Mono"
                                       << "DejaVu Sans Mono" << 10.0 << 14.0;
        QTest::newRow("a size picked") << QString() << 20.0 << "DejaVu Sans" << "DejaVu Serif"
                                       << 20.0 << 20.0;
    }
    void mixedSelectionKeepsFacesAndSizes() {
        QFETCH(QString, pickedFamily);
        QFETCH(double, pickedPoints);
        // Skipped when the family that one row picks is missing, since that row could not be
        // checked.
        if (!QFontDatabase::families().contains("DejaVu Sans Mono"))
            QSKIP("the DejaVu fonts are not installed (scripts/deps.sh installs them)");
        QTextDocument doc;
        twoFonts(doc);
        QTextCursor c(&doc);
        // Positions 1 to 7 cover the last three a's and the first three b's, so the selection
        // spans both formats.
        c.setPosition(1);
        c.setPosition(7, QTextCursor::KeepAnchor);
        FontCls font;
        bool shownEmpty = false;
        font.setDialog([&](QObject *, const FontChoice &start) -> std::optional<FontChoice> {
            FontDialog dialog;
            dialog.setChoice(start);
            const QList<QLineEdit *> fields = dialog.fontPart()->findChildren<QLineEdit *>();
            // The first and third line edits being empty counts as showing no family and no size;
            // at least four must exist.
            shownEmpty = fields.size() >= 4 && fields[0]->text().isEmpty() &&
                         fields[2]->text().isEmpty();
            // Only the row's picked attribute is changed on the dialog's current font before the
            // choice is read back.
            QFont chosen = dialog.fontPart()->currentFont();
            if (!pickedFamily.isEmpty())
                chosen.setFamily(pickedFamily);
            if (pickedPoints > 0)
                chosen.setPointSizeF(pickedPoints);
            dialog.fontPart()->setCurrentFont(chosen);
            return dialog.choice();
        });
        // The callback runs inside ChangeSelectionFont, so shownEmpty is already set when it is
        // checked below.
        QVERIFY(ChangeSelectionFont(c, font, QPalette()));
        QVERIFY(shownEmpty);
        // Positions 2 and 7 read one character from each original run; value(0) gives an empty
        // string if no family is set.
        QTEST(formatAt(doc, 2).fontFamilies().toStringList().value(0), "familyAfterA");
        QTEST(formatAt(doc, 7).fontFamilies().toStringList().value(0), "familyAfterB");
        QTEST(formatAt(doc, 2).fontPointSize(), "pointsAfterA");
        QTEST(formatAt(doc, 7).fontPointSize(), "pointsAfterB");
    }
};

QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
