#include "spelling/ui/spellmarks.h"

#include "spelling/spellchecker.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace {

// The most characters checked while the user waits for one change to show.
constexpr qsizetype kMaxCheckedAtOnce = 20000;
// How long one idle step checks before it shows what it found and the event loop goes on, in
// milliseconds, and the longest stretch of the document it checks.
constexpr qint64 kCheckStepMs = 4;
constexpr int kMaxStepCharacters = 16000;
// How often the check looks whether the editor has laid a document out, in milliseconds.
constexpr int kLayoutWaitMs = 50;

// What the check found in a paragraph, kept with the paragraph.
class SpellBlockData : public QTextBlockUserData {
public:
    int generation = -1; // the check it is from; -1 while it waits
    QList<Misspelling> marks;
    bool shown = false; // marks are shown
};

SpellBlockData *DataOf(const QTextBlock &block) {
    return dynamic_cast<SpellBlockData *>(block.userData());
}

} // namespace

SpellMarks::SpellMarks(LinkHighlighter *highlighter, SpellChecker *checker, QObject *parent)
    : QObject(parent), m_highlighter(highlighter), m_checker(checker), m_idle(new QTimer(this)),
      m_format(misspelledFormat()) {
    setObjectName(QStringLiteral("SpellMarks"));
    m_idle->setSingleShot(true);
    m_idle->setInterval(0);
    connect(m_idle, &QTimer::timeout, this, &SpellMarks::checkSome);
    m_highlighter->setMarker(this);
}

SpellMarks::~SpellMarks() {
    // Whatever is shown goes with the window.
    if (m_highlighter)
        m_highlighter->setMarker(nullptr, false);
}

QTextCharFormat SpellMarks::misspelledFormat() {
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setUnderlineColor(Qt::red);
    return f;
}

void SpellMarks::setHighlighter(LinkHighlighter *highlighter) {
    if (highlighter == m_highlighter)
        return;
    if (m_highlighter)
        m_highlighter->setMarker(nullptr, false);
    m_highlighter = highlighter;
    m_toShow.clear();
    m_scanPosition = 0;
    m_rescan = false;
    m_again = false;
    if (!m_highlighter)
        return;
    m_highlighter->setMarker(this, false);
    if (m_enabled)
        schedule();
}

void SpellMarks::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    ++m_generation;
    if (m_highlighter)
        m_highlighter->reshowAll();
}

void SpellMarks::setVisibleRange(std::function<std::pair<int, int>()> visible) {
    m_visible = std::move(visible);
}

void SpellMarks::recheck() {
    if (!m_enabled)
        return;
    ++m_generation;
    m_scanPosition = 0;
    m_screenChecked = false;
    m_rescan = false;
    schedule();
    // The screen at once: a word just added or passed over loses its mark where it is seen.
    checkSome();
}

void SpellMarks::schedule() {
    // A paragraph that comes to wait while a pass runs may lie behind it: one more pass.
    if (m_rescan)
        m_again = true;
    m_rescan = true;
    if (!m_idle->isActive())
        m_idle->start(0);
}

bool SpellMarks::isPending() const {
    return m_enabled && m_rescan;
}

void SpellMarks::finishPending() {
    m_finishing = true;
    while (isPending()) {
        m_idle->stop();
        checkSome();
    }
    m_finishing = false;
}

void SpellMarks::beginWholeDocument() {
    m_wholeDocument = true;
    ++m_generation;
    if (m_enabled && m_visible && m_checker->hasDictionary())
        m_screen = m_visible();
}

void SpellMarks::endWholeDocument() {
    m_wholeDocument = false;
    // The paragraphs on the screen were checked as they were shown.
    m_screenChecked = m_screen.first >= 0;
    m_screen = {-1, -2};
    m_scanPosition = 0;
    m_rescan = false;
    if (m_enabled)
        schedule();
}

void SpellMarks::markParagraph(const QTextBlock &block, const QString &text,
                               const QList<FoundLink> &links,
                               QList<QTextLayout::FormatRange> *marks) {
    if (!m_enabled || !m_checker->hasDictionary())
        return;
    SpellBlockData *data = DataOf(block);
    if (m_showingStored && data) {
        // The idle check found these marks a moment ago.
        data->shown = !data->marks.isEmpty();
        for (const Misspelling &m : data->marks)
            marks->append({int(m.start), int(m.length), m_format});
        return;
    }
    // Of a whole document only the paragraphs on the screen are checked at once: showing
    // their marks now costs nothing more, while showing them later has the editor lay them
    // out again.
    const bool onScreen =
        block.position() <= m_screen.second && block.position() + block.length() > m_screen.first;
    if ((m_wholeDocument && !onScreen) || m_checkedAtOnce > kMaxCheckedAtOnce) {
        // Checked while idle; until then the paragraph shows no marks.
        if (data) {
            data->generation = -1;
            data->shown = false;
        }
        if (!m_wholeDocument)
            schedule();
        return;
    }
    if (!data) {
        data = new SpellBlockData;
        QTextBlock(block).setUserData(data);
    }
    m_checkedAtOnce += text.size();
    if (!m_idle->isActive())
        m_idle->start(0); // resets the count once the event loop runs again
    data->marks = m_checker->misspellings(text, links);
    data->generation = m_generation;
    data->shown = !data->marks.isEmpty();
    for (const Misspelling &m : data->marks)
        marks->append({int(m.start), int(m.length), m_format});
}

bool SpellMarks::checkBlock(const QTextBlock &block) {
    SpellBlockData *data = DataOf(block);
    if (data && data->generation == m_generation)
        return false;
    if (!data) {
        data = new SpellBlockData;
        QTextBlock(block).setUserData(data);
    }
    QList<Misspelling> found = m_checker->misspellings(block.text());
    data->generation = m_generation;
    // Shown again only when what it shows changes.
    if (found.isEmpty() && !data->shown)
        return true;
    if (found == data->marks && data->shown)
        return true;
    data->marks = std::move(found);
    m_toShow.append(block);
    return true;
}

void SpellMarks::showChecked() {
    if (m_toShow.isEmpty() || !m_highlighter)
        return;
    m_showingStored = true;
    m_highlighter->reshowParagraphs(m_toShow);
    m_showingStored = false;
    m_toShow.clear();
}

void SpellMarks::checkSome() {
    m_checkedAtOnce = 0;
    QTextDocument *doc = m_highlighter ? m_highlighter->document() : nullptr;
    if (!m_enabled || !doc || !m_checker->hasDictionary() || !m_rescan) {
        m_rescan = false;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The paragraphs on the screen first, as they were when the pass began; once a pass,
    // since finding them costs a walk through the document while it is being laid out.
    if (m_visible && !m_screenChecked) {
        m_screenChecked = true;
        const auto [first, last] = m_visible();
        for (QTextBlock b = doc->findBlock(first); b.isValid() && b.position() <= last;
             b = b.next())
            checkBlock(b);
        showChecked();
    }
    // The rest waits until the editor has laid the whole document out: marks shown meanwhile
    // would have it lay out again what it had just laid out.
    const QTextLayout *lastLayout = doc->lastBlock().layout();
    if (!m_finishing && (!lastLayout || lastLayout->lineCount() == 0)) {
        m_idle->start(kLayoutWaitMs);
        return;
    }
    // Then the rest, from where the last step stopped. The marks found are shown at the end
    // of the step, which has the editor lay out again the stretch they lie in: a step checks
    // for part of its time and a stretch of limited length.
    QTextBlock b = doc->findBlock(m_scanPosition);
    if (m_scanPosition > 0 && b.isValid() && b.position() < m_scanPosition)
        b = b.next();
    const int stepStart = b.isValid() ? b.position() : 0;
    for (; b.isValid(); b = b.next()) {
        checkBlock(b);
        if (clock.elapsed() >= kCheckStepMs || b.position() - stepStart >= kMaxStepCharacters) {
            m_scanPosition = b.position() + b.length();
            showChecked();
            m_idle->start(0);
            return;
        }
    }
    showChecked();
    m_scanPosition = 0;
    m_screenChecked = false;
    m_rescan = m_again;
    m_again = false;
    if (m_rescan)
        m_idle->start(0);
}

QList<std::pair<int, int>> SpellMarks::marksAt(int position) const {
    QList<std::pair<int, int>> result;
    QTextDocument *doc = m_highlighter ? m_highlighter->document() : nullptr;
    if (!doc)
        return result;
    const SpellBlockData *data = DataOf(doc->findBlock(position));
    if (!data || !data->shown)
        return result;
    for (const Misspelling &m : data->marks)
        result.append({int(m.start), int(m.length)});
    return result;
}
