#pragma once

#include <QString>

namespace rtf {

// The target of a HYPERLINK field instruction, or an empty string for other fields. Field
// arguments escape a quote or backslash with a backslash; \l names an anchor in the target.
QString HyperlinkTarget(const QString &inst);

} // namespace rtf
