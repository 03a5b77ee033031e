#include "store/longparagraphs.h"

#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Where a paragraph of `text` is broken: offsets of the lines after the first.
QList<int> lineStarts(const QString &text, int line) {
    QList<int> starts;
    const int lookBack = line / 4;
    for (int from = 0; text.size() - from > line;) {
        int end = from + line;
        for (int i = end; i > end - lookBack; --i) {
            if (text.at(i - 1).isSpace()) {
                end = i;
                break;
            }
        }
        if (text.at(end).isLowSurrogate())
            --end; // a pair of surrogates stays on one line
        starts.append(end);
        from = end;
    }
    return starts;
}

} // namespace

bool BreakLongParagraphs(QTextDocument *doc, int longest, int line) {
    QList<int> breaks; // document positions, in document order
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.length() - 1 <= longest)
            continue;
        const int base = block.position();
        for (const int start : lineStarts(block.text(), line))
            breaks.append(base + start);
    }
    if (breaks.isEmpty())
        return false;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // From the end back, so the positions before each break stay where they were.
    for (auto it = breaks.crbegin(); it != breaks.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.insertBlock();
    }
    cursor.endEditBlock();
    return true;
}
