// Typing a mixed Russian and English sentence into a 300,000-character note with the spell
// check on, against the same keystrokes with it off (links shown in both): marking misspelled
// words must cost little per keystroke.
#include "benchediting.h"
#include "editor/links.h"
#include "spelling/spellchecker.h"
#include "spelling/ui/spellmarks.h"
#include "spelltext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>

#include <cstdio>

namespace {

// Types a sentence into the middle of a line and takes it out again; returns microseconds
// per keystroke.
double typeRound(QTextEdit &edit) {
    return TypeAndTakeBack(
        edit,
        QStringLiteral(
            " Встреча в пятницу, обсудим the new release и превет from the meating, приходите."));
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    SpellChecker checker;
    if (!checker.loadDictionaries()) {
        std::printf("spell-typing skipped: the Hunspell dictionaries are not installed\n");
        return 0;
    }
    const QString text = SpellBenchText(300000);
    QTextEdit checked;
    checked.setPlainText(text);
    LinkHighlighter checkedLinks(checked.document());
    SpellMarks marks(&checkedLinks, &checker);
    ShowForTyping(checked);
    marks.finishPending();
    QTextEdit plain;
    plain.setPlainText(text);
    LinkHighlighter plainLinks(plain.document());
    ShowForTyping(plain);

    const auto [onUs, offUs] = AlternatingMedians(
        21, [&] { return typeRound(checked); }, [&] { return typeRound(plain); });
    std::printf("spell-typing ratio=%.2f goal<=1.2 quillo=%.1fus reference=%.1fus "
                "(median per keystroke, spell check on / off, %lld characters)\n",
                onUs / offUs, onUs, offUs,
                static_cast<long long>(checked.document()->characterCount()));
    return 0;
}
