/*
 * Events are routed by their paragraph properties: those in a table go to TableBuilder, and the
 * rest go to the cursor once leaveTable() has closed any open table. A paragraph break only
 * formats the current block and sets pendingBreak_; the next text inserts the new block, so two
 * breaks in a row make an empty paragraph while a last break adds none. blockPs_ caches the format
 * last set, so equal paragraphs set it once.
 */
#include "rtfbuilder.h"

namespace rtf {

void DocumentBuilder::text(const QString &text, const QTextCharFormat &format,
                           const ParaProps &ps) {
    if (ps.inTable()) {
        tables_.addText(text, format, ps);
        return;
    }
    leaveTable();
    if (pendingBreak_) {
        cur_.insertBlock();
        pendingBreak_ = false;
    }
    cur_.insertText(text, format);
    blockHasContent_ = true;
    lastPara_ = ps;
}

void DocumentBuilder::paragraphBreak(const ParaProps &ps) {
    if (ps.inTable()) {
        tables_.paragraphBreak(ps);
        return;
    }
    leaveTable();
    if (pendingBreak_)
        cur_.insertBlock();
    applyBlockFormat(ps);
    pendingBreak_ = true;
    blockHasContent_ = false;
}

void DocumentBuilder::cellEnd(const ParaProps &ps) {
    tables_.endCell(ps);
}

void DocumentBuilder::rowEnd() {
    tables_.endStartedCell();
    writeRow();
}

void DocumentBuilder::finish() {
    leaveTable();
    // A last paragraph without \par: the properties its text was written with.
    if (blockHasContent_)
        applyBlockFormat(lastPara_);
    cur_.endEditBlock();
}

void DocumentBuilder::writeRow() {
    if (!tables_.hasRow())
        return;
    if (!tables_.hasTable())
        pendingBreak_ = false; // the table takes the place of the pending block
    tables_.writeRow(cur_);
    // After a row, blockPs_ no longer stands for the cursor's block, so the next
    // applyBlockFormat() sets the format anew.
    blockPsValid_ = false;
    blockHasContent_ = false;
}

void DocumentBuilder::leaveTable() {
    tables_.endStartedCell();
    writeRow();
    tables_.closeTable();
}

void DocumentBuilder::applyBlockFormat(const ParaProps &ps) {
    const ParaProps plain = ps.withoutTable();
    if (blockPsValid_ && blockPs_ == plain)
        return;
    cur_.setBlockFormat(BlockFormatOf(plain));
    blockPs_ = plain;
    blockPsValid_ = true;
}

} // namespace rtf
