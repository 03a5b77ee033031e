#pragma once

#include "rtfparaprops.h"

#include <QString>
#include <QTextCharFormat>

#include <vector>

class QTextCursor;
class QTextTable;

namespace rtf {

// Builds Qt tables from RTF's rows. RTF gives a row's cells one after another and its column
// count only at the row's end, so the cells of a row are collected as runs of text and written
// into the table as a whole row.
class TableBuilder {
public:
    void addText(const QString &text, const QTextCharFormat &format, const ParaProps &ps);
    void paragraphBreak(const ParaProps &ps);
    // Ends the cell being collected; an empty one gets one paragraph with ps.
    void endCell(const ParaProps &ps);
    // Ends the cell being collected when it has any paragraph.
    void endStartedCell();
    // \trowd and \cellx: the row definition's cell count widens the table.
    void startRowDefinition() { cellxCount_ = 0; }
    void addCellBoundary() { ++cellxCount_; }

    bool hasRow() const { return !row_.empty(); }
    bool hasTable() const { return table_ != nullptr; }
    // Writes the collected row into the open table, or into a new one at cursor; cursor then
    // stands in the block after the table.
    void writeRow(QTextCursor &cursor);
    // The next row starts a new table.
    void closeTable() { table_ = nullptr; }

private:
    struct Run {
        QString text;
        QTextCharFormat format;
    };
    struct Para {
        ParaProps ps;
        std::vector<Run> runs;
    };
    using Cell = std::vector<Para>;

    QTextTable *table_ = nullptr;
    int cellxCount_ = 0;
    Cell cell_;
    std::vector<Cell> row_;
};

} // namespace rtf
