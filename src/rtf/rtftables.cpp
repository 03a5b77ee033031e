/*
 * Collects one table row at a time and writes it into a Qt table. addText and paragraphBreak fill
 * the cell being built, endCell moves that cell into the pending row, and writeRow empties the row
 * into table_. table_ stays open across rows until closeTable, so the next row is appended to the
 * same table.
 */
#include "rtftables.h"

#include <QTextCursor>
#include <QTextTable>

#include <algorithm>

namespace rtf {

namespace {

// Columns a row definition may add beyond the row's cells.
constexpr int MaxDefinedColumns = 64;

} // namespace

void TableBuilder::addText(const QString &text, const QTextCharFormat &format,
                           const ParaProps &ps) {
    if (cell_.empty())
        cell_.push_back(Para{ps, {}});
    cell_.back().ps = ps;
    std::vector<Run> &runs = cell_.back().runs;
    // Adjacent text in an equal format joins the last run, so text handed over piece by piece
    // still makes one run per format.
    if (!runs.empty() && runs.back().format == format)
        runs.back().text += text;
    else
        runs.push_back(Run{text, format});
}

void TableBuilder::paragraphBreak(const ParaProps &ps) {
    if (cell_.empty())
        cell_.push_back(Para{ps, {}});
    cell_.back().ps = ps;
    // The ending paragraph takes ps, and the new one starts with the same ps; later text
    // overwrites it with its own.
    cell_.push_back(Para{ps, {}});
}

void TableBuilder::endCell(const ParaProps &ps) {
    if (cell_.empty())
        cell_.push_back(Para{ps, {}});
    row_.push_back(std::move(cell_));
    cell_.clear();
}

void TableBuilder::endStartedCell() {
    if (!cell_.empty())
        endCell(ParaProps{});
}

void TableBuilder::writeRow(QTextCursor &cursor) {
    // A row has as many columns as it has cells, or more when its definition names more. Three
    // cells after five \cellx give 5 columns, and two cells after 200 \cellx give 64.
    const int cols = std::max<int>(int(row_.size()), std::min(cellxCount_, MaxDefinedColumns));
    int r = 0;
    if (!table_) {
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellPadding(3);
        tf.setCellSpacing(0);
        table_ = cursor.insertTable(1, cols, tf);
    } else {
        r = table_->rows();
        table_->appendRows(1);
        // A wider row widens the whole table, while a narrower one leaves its trailing cells
        // empty.
        if (cols > table_->columns())
            table_->appendColumns(cols - table_->columns());
    }
    for (int c = 0; c < int(row_.size()); ++c) {
        QTextCursor cc = table_->cellAt(r, c).firstCursorPosition();
        bool first = true;
        for (const Para &p : row_[c]) {
            if (!first)
                cc.insertBlock();
            first = false;
            const ParaProps plain = p.ps.withoutTable();
            // Only paragraphs with properties beyond table membership get a block format; the
            // others keep the cell's default.
            if (!(plain == ParaProps{}))
                cc.setBlockFormat(BlockFormatOf(plain));
            for (const Run &run : p.runs)
                cc.insertText(run.text, run.format);
        }
    }
    row_.clear();
    // After the table's last position, NextBlock puts the cursor in the block that follows the
    // table, where text after it goes.
    cursor = table_->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

} // namespace rtf
