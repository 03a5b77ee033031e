#pragma once

#include "rtfparaprops.h"
#include "rtftables.h"

#include <QTextCursor>

class QTextDocument;

namespace rtf {

// Writes what the reader reads into the document: runs of text, paragraph ends and table
// rows. A paragraph's block is made when its first text comes, so that the document does not
// end in an empty block after the last \par.
class DocumentBuilder {
public:
    // The builder's cursor holds the document in one edit block until finish(): the layout
    // waits for the whole text, and no second cursor has to follow every insertion.
    explicit DocumentBuilder(QTextDocument *doc) : cur_(doc) { cur_.beginEditBlock(); }

    void text(const QString &text, const QTextCharFormat &format, const ParaProps &ps);
    void paragraphBreak(const ParaProps &ps);
    void cellEnd(const ParaProps &ps);
    void rowEnd();
    TableBuilder &tables() { return tables_; }
    // Ends an open table and formats a last paragraph that had no \par.
    void finish();

private:
    void writeRow();
    void leaveTable();
    void applyBlockFormat(const ParaProps &ps);

    QTextCursor cur_;
    TableBuilder tables_;
    bool pendingBreak_ = false;
    ParaProps blockPs_;
    bool blockPsValid_ = true;
    bool blockHasContent_ = false;
    ParaProps lastPara_;
};

} // namespace rtf
