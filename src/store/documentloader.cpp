/*
 * Reads a document file on a worker thread of its own and hands the finished document back to the
 * owner's thread. The constructor starts the thread with a worker object that has no parent;
 * `start` cancels any earlier reading, then queues a task on the worker that builds a document
 * with the model's settings and loads the file. Progress and the result come back as queued calls
 * on the owner. Each of those calls checks `m_loading` and `m_generation`, so a cancelled
 * reading's late messages are dropped. A shared atomic flag lets `cancel` stop a reading partway
 * through.
 */
#include "store/documentloader.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextOption>
#include <QThread>

namespace {

// What a new document takes from the editor's: all that shapes how a file's content is
// read and shown. A font of its own is made from its description on the reading thread.
struct DocumentSettings {
    QString font;
    qreal margin = 0;
    qreal indentWidth = 0;
    QTextOption option;
    bool designMetrics = false;
    QString styleSheet;
    bool undo = true;

    // Taken on the caller's thread and captured by value, so the worker never touches `model`
    // itself.
    static DocumentSettings of(const QTextDocument *doc) {
        return {doc->defaultFont().toString(), doc->documentMargin(),   doc->indentWidth(),
                doc->defaultTextOption(),      doc->useDesignMetrics(), doc->defaultStyleSheet(),
                doc->isUndoRedoEnabled()};
    }

    void applyTo(QTextDocument *doc) const {
        QFont f;
        f.fromString(font);
        doc->setDefaultFont(f);
        doc->setDocumentMargin(margin);
        doc->setIndentWidth(indentWidth);
        doc->setDefaultTextOption(option);
        doc->setUseDesignMetrics(designMetrics);
        doc->setDefaultStyleSheet(styleSheet);
        doc->setUndoRedoEnabled(undo);
    }
};

} // namespace

DocumentLoader::DocumentLoader(QObject *parent) : QObject(parent) {
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("document loading"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    // The worker is deleted once the thread's loop ends, on that thread.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

DocumentLoader::~DocumentLoader() {
    // Cancelling first sets the stop flag, so a reading under way ends early and `wait` does not
    // sit through a whole file.
    cancel();
    m_thread->quit();
    m_thread->wait();
}

void DocumentLoader::cancel() {
    if (m_stop)
        m_stop->store(true);
    m_stop.reset();
    // Bumping the generation makes every progress or finished call still queued from the old
    // reading fail its check.
    ++m_generation;
    m_loading = false;
}

QTextDocument *NewDocumentLike(const QTextDocument *model, QObject *parent) {
    auto *doc = new QTextDocument(parent);
    DocumentSettings::of(model).applyTo(doc);
    return doc;
}

void DocumentLoader::start(const QString &path, const QTextDocument *model) {
    cancel();
    m_loading = true;
    m_path = path;
    // A new flag for each reading: the task keeps its own reference, so resetting `m_stop` later
    // does not hide the stop from it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    const quint64 generation = m_generation;
    QThread *home = thread();
    // Queued calls that arrive after the loader is destroyed find a null pointer and do nothing.
    QPointer<DocumentLoader> self(this);
    QMetaObject::invokeMethod(
        m_worker,
        [self, stop, generation, home, path, settings = DocumentSettings::of(model)] {
            if (stop->load())
                return;
            auto result = std::make_shared<Result>();
            result->path = path;
            result->doc = std::make_unique<QTextDocument>();
            settings.applyTo(result->doc.get());
            // Starting at -1 makes the first call always report. After that, only a change of
            // percent is posted: for a total of 2000, a done of 500 and of 510 both give 25, so
            // only one report is sent.
            int shown = -1;
            const auto progress = [&](qint64 done, qint64 total) {
                const int percent = total > 0 ? int(done * 100 / total) : 100;
                if (percent != shown) {
                    shown = percent;
                    QMetaObject::invokeMethod(self, [self, generation, percent] {
                        if (self && self->m_loading && self->m_generation == generation)
                            emit self->progress(percent);
                    });
                }
                // Returning false makes LoadDocumentFile stop reading.
                return !stop->load();
            };
            result->ok = LoadDocumentFile(path, result->doc.get(), &result->state, &result->error,
                                          &result->content, progress);
            if (stop->load())
                return; // the document goes with the result, on this thread
            if (!result->ok)
                result->doc.reset();
            else
                result->doc->moveToThread(home);
            QMetaObject::invokeMethod(self, [self, generation, result] {
                if (!self || !self->m_loading || self->m_generation != generation)
                    return; // stopped meanwhile; the document goes with the result
                self->m_loading = false;
                self->m_stop.reset();
                emit self->finished(result);
            });
        },
        Qt::QueuedConnection);
}
