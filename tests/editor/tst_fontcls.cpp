#include "editor/fontcls.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Writes down every attribute a command gives, in order.
class RecordingTarget : public CharacterTarget {
public:
    QStringList calls;
    void setFontName(const QString &name) override { calls << "name " + name; }
    void setFontSize(double points) override { calls << QString("size %1").arg(points); }
    void setBold(bool on) override { calls << QString("bold %1").arg(on); }
    void setItalic(bool on) override { calls << QString("italic %1").arg(on); }
    void setUnderline(bool on) override { calls << QString("underline %1").arg(on); }
    void setStrikeThru(bool on) override { calls << QString("strike %1").arg(on); }
    void setColour(ColorNumber colour) override { calls << QString("colour %1").arg(colour); }
};

QTextCharFormat charFormat(const QString &family, double points, bool bold, bool italic,
                           const QColor &colour) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setForeground(colour);
    return f;
}

// "aaaa" in bold Arial 10.5 black, then "bbbb" in italic Courier 10.5 red.
void twoFonts(QTextDocument &doc) {
    QTextCursor c(&doc);
    c.insertText("aaaa", charFormat("Arial", 10.5, true, false, Qt::black));
    c.insertText("bbbb", charFormat("Courier", 10.5, false, true, Qt::red));
}

QTextCharFormat formatAt(QTextDocument &doc, int position) {
    QTextCursor c(&doc);
    c.setPosition(position);
    return c.charFormat();
}

} // namespace

class TestFontCls : public QObject {
    Q_OBJECT
private slots:
    void roundingHalvesToEven_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("rounded");
        QTest::newRow("10.5 down to even") << 10.5 << 10;
        QTest::newRow("11.5 up to even") << 11.5 << 12;
        QTest::newRow("11.25") << 11.25 << 11;
        QTest::newRow("8.75") << 8.75 << 9;
        QTest::newRow("whole") << 9.0 << 9;
        QTest::newRow("not a number") << qQNaN() << 0;
        QTest::newRow("past an int") << 1e12 << INT_MAX;
    }
    void roundingHalvesToEven() {
        QFETCH(double, points);
        QFETCH(int, rounded);
        QCOMPARE(RoundPointsHalfToEven(points), rounded);
    }

    // What a selection has in common goes into the object; what it mixes keeps the value of
    // the previous use.
    void selectionIntoFontCls_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<quint32>("colour");
        // Before: "Prev", 7, not bold, italic, colour 123.
        QTest::newRow("one run") << 0 << 3 << "Arial" << 10 << true << false << 0u;
        QTest::newRow("two fonts: mixed keep the previous values")
            << 1 << 6 << "Prev" << 10 << false << true << 123u;
        QTest::newRow("the caret: the text before it")
            << 6 << 6 << "Courier" << 10 << false << true << 255u;
    }
    void selectionIntoFontCls() {
        QFETCH(int, from);
        QFETCH(int, to);
        QTextDocument doc;
        twoFonts(doc);
        QTextCursor c(&doc);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        FontCls font;
        font.setFontName("Prev");
        font.setFontSize(7);
        font.setItalic(true);
        font.setFontColor(123);
        font.setUnderline(true);
        font.takeFrom(ReadSelectionFont(c));
        QTEST(font.FontName(), "name");
        QTEST(font.FontSize(), "size");
        QTEST(font.Bold(), "bold");
        QTEST(font.Italic(), "italic");
        QTEST(font.FontColor(), "colour");
        QCOMPARE(font.Underline(), false); // plain throughout
    }

    // The dialog starts from the properties as its fields hold them, and its answer comes back
    // with the size's fraction dropped.
    void dialogRoundTrip() {
        FontCls font;
        font.setFontName(QString(40, 'n'));
        font.setFontSize(11);
        font.setBold(true);
        font.setFontColor(SystemColor(SysButtonText));
        FontChoice seen;
        FontChoice answer{"Courier New", 105, false, true, true, true, 255};
        font.setDialog([&](QObject *, const FontChoice &start) -> std::optional<FontChoice> {
            seen = start;
            return answer;
        });
        QVERIFY(font.ShowFont());
        QCOMPARE(seen.name, QString(31, 'n'));
        QCOMPARE(seen.pointTenths, 110);
        QVERIFY(seen.bold);
        QCOMPARE(seen.colour, SystemColor(SysButtonText));
        QCOMPARE(font.FontName(), QString("Courier New"));
        QCOMPARE(font.FontSize(), 10);
        QVERIFY(!font.Bold());
        QVERIFY(font.Italic() && font.Underline() && font.StrikeThru());
        QCOMPARE(font.FontColor(), 255u);

        // An answer without a name keeps the name; a long one is cut.
        answer.name.clear();
        QVERIFY(font.ShowFont());
        QCOMPARE(font.FontName(), QString("Courier New"));
        answer.name = QString(100, 'x');
        QVERIFY(font.ShowFont());
        QCOMPARE(font.FontName(), QString(79, 'x'));

        // A cancel changes nothing, or raises the error when asked to.
        font.setDialog([](QObject *, const FontChoice &) { return std::optional<FontChoice>(); });
        font.setFontSize(9);
        QVERIFY(!font.ShowFont());
        QCOMPARE(font.FontSize(), 9);
        font.setCancelError(true);
        QVERIFY_THROWS_EXCEPTION(FontDialogCancelled, font.ShowFont());
        font.setDialogTitle("ignored");
        QVERIFY(font.DialogTitle().isEmpty());
    }

    void applicationOrder() {
        FontCls font;
        font.setFontName("Arial");
        font.setFontSize(12);
        font.setBold(true);
        font.setFontColor(255);
        RecordingTarget target;
        font.applyTo(target);
        QCOMPARE(target.calls, QStringList({"name Arial", "bold 1", "colour 255", "italic 0",
                                            "size 12", "underline 0", "strike 0"}));
    }

    // Over two fonts the dialog starts without a name; once confirmed with a name the whole
    // selection has the chosen font, in one undo step. A cancel changes nothing.
    void changeSelectionFont() {
        QTextDocument doc;
        twoFonts(doc);
        doc.clearUndoRedoStacks();
        QTextCursor c(&doc);
        c.setPosition(1);
        c.setPosition(7, QTextCursor::KeepAnchor);
        FontCls font;
        FontChoice seen;
        std::optional<FontChoice> answer;
        font.setDialog([&](QObject *, const FontChoice &start) {
            seen = start;
            return answer;
        });
        const QPalette palette;
        QVERIFY(!ChangeSelectionFont(c, font, palette));
        QCOMPARE(font.Flags(), 3);
        QCOMPARE(seen.name, QString());
        QCOMPARE(seen.pointTenths, 100);
        QVERIFY(!doc.isUndoAvailable());

        answer = FontChoice{"Liberation Serif", 145, true, false, true, false, 16711680};
        QVERIFY(ChangeSelectionFont(c, font, palette));
        for (int at : {2, 4, 7}) {
            const QTextCharFormat f = formatAt(doc, at);
            QCOMPARE(f.fontFamilies().toStringList().value(0), QString("Liberation Serif"));
            QCOMPARE(f.fontPointSize(), 14.0);
            QCOMPARE(f.fontWeight(), int(QFont::Bold));
            QVERIFY(f.fontUnderline());
            QVERIFY(!f.fontItalic());
            QCOMPARE(f.foreground().color(), QColor(0, 0, 255));
        }
        // Outside the selection nothing changed.
        QCOMPARE(formatAt(doc, 8).fontFamilies().toStringList().value(0), QString("Courier"));
        doc.undo();
        QCOMPARE(formatAt(doc, 2).fontFamilies().toStringList().value(0), QString("Arial"));
        QCOMPARE(formatAt(doc, 7).fontFamilies().toStringList().value(0), QString("Courier"));
        QVERIFY(!doc.isUndoAvailable());

        // The next use over the same two fonts starts again without a name or size, so a
        // confirmation without a pick keeps both faces and sizes.
        answer = seen;
        QVERIFY(ChangeSelectionFont(c, font, palette));
        QCOMPARE(seen.name, QString());
        QCOMPARE(seen.pointTenths, 100); // both runs are 10.5 points: one size
        QCOMPARE(formatAt(doc, 2).fontFamilies().toStringList().value(0), QString("Arial"));
        QCOMPARE(formatAt(doc, 7).fontFamilies().toStringList().value(0), QString("Courier"));
    }

    // Attributes the editor refuses are passed over; system colours take the palette's colour.
    void formatTargetRefusals() {
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(1, 2, 3));
        CharFormatTarget target(palette);
        target.setFontName(QString());
        target.setFontSize(0);
        target.setFontSize(-3);
        QVERIFY(!target.format().hasProperty(QTextFormat::FontFamilies));
        QVERIFY(!target.format().hasProperty(QTextFormat::FontPointSize));
        target.setColour(SystemColor(SysButtonText));
        QCOMPARE(target.format().foreground().color(), QColor(1, 2, 3));
    }
};

QTEST_MAIN(TestFontCls)
#include "tst_fontcls.moc"
