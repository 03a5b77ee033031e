/*
 * Works out the caret's column and line for the status bar and builds the status panel texts and
 * the time separator line. CaretLine adds up the laid-out lines of every paragraph before the
 * caret's paragraph, then adds the caret's line within its own paragraph. TimeSeparatorText
 * rewrites the locale's long time format before the time is formatted with it.
 */
#include "editor/editorstatus.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

int CaretColumn(const QTextCursor &cursor) {
    return cursor.positionInBlock();
}

int CaretLine(const QTextCursor &cursor) {
    const QTextBlock caretBlock = cursor.block();
    if (!caretBlock.isValid())
        return 1;
    const QTextDocument *doc = cursor.document();
    // Lines above the caret's paragraph; a paragraph not laid out yet counts as one line.
    int line = 0;
    // A hidden paragraph adds nothing, so the count matches what the editor shows.
    for (QTextBlock b = doc->begin(); b.isValid() && b != caretBlock; b = b.next()) {
        const QTextLayout *layout = b.layout();
        line += b.isVisible() ? std::max(1, layout ? layout->lineCount() : 1) : 0;
    }
    const QTextLayout *layout = caretBlock.layout();
    if (layout && layout->lineCount() > 0) {
        const QTextLine textLine = layout->lineForTextPosition(cursor.positionInBlock());
        if (textLine.isValid())
            line += textLine.lineNumber();
    }
    // Example: the paragraphs above have 3 and 1 lines, and the caret is on the second line of its
    // own paragraph (lineNumber 1); 4 + 1 gives 5, and 5 + 1 gives 6.
    return line + 1;
}

QString CaretPanelText(int column, int line) {
    return QStringLiteral("X:%1  Y:%2").arg(column).arg(line);
}

QString SelectionPanelText(qint64 length, const QLocale &locale) {
    QLocale grouped = locale;
    // Clearing OmitGroupSeparator forces digit groups even when the caller's locale turns them
    // off; in an English locale, 12345 becomes "12,345 Selected ".
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(length) + QStringLiteral(" Selected ");
}

QString TimeSeparatorText(const QTime &time, const QLocale &locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The time zone ("t", "tt"...) outside quoted literals is dropped.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    QString plain;
    bool quoted = false;
    QString run;
    // Each single quote closes the current run: text outside quotes loses the zone pattern, and
    // text inside quotes is kept as it is. The quote marks are kept, so toString still reads the
    // literals.
    for (const QChar c : format) {
        if (c == u'\'') {
            if (!quoted)
                plain += run.remove(zone);
            else
                plain += run;
            plain += c;
            run.clear();
            quoted = !quoted;
            continue;
        }
        run += c;
    }
    // This is the run after the last quote. If a quote is left open, its run stays untouched.
    plain += quoted ? run : run.remove(zone);
    return QStringLiteral(" (") + locale.toString(time, plain.trimmed()) + QStringLiteral(") ") +
           QString(30, u'>');
}
