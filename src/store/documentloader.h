#pragma once

#include "store/documentio.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QObject;
class QTextDocument;
class QThread;

// A new empty document made like `model` (its default font, margins, tab stops and the like),
// as a reading makes one.
QTextDocument *NewDocumentLike(const QTextDocument *model, QObject *parent);

// A document file read on a thread of its own into a document the editor then takes, so a
// large note never holds up the window. Only one reading goes on at a time: a new one stops
// the one before, and a stopped reading never reports.
class DocumentLoader : public QObject {
    Q_OBJECT

public:
    // What a reading gave. `doc` belongs to the thread that asked for the reading.
    struct Result {
        QString path;
        std::unique_ptr<QTextDocument> doc; // empty when the file could not be read
        DocumentFileState state;
        QByteArray content; // the bytes that were read
        QString error;
        bool ok = false;
    };

    explicit DocumentLoader(QObject *parent = nullptr);
    // Stops the reading and waits for its thread.
    ~DocumentLoader() override;

    // Reads `path` into a new document made like `model` (its default font, margins, tab
    // stops and the like), stopping any reading still going on.
    void start(const QString &path, const QTextDocument *model);
    // Stops the reading going on, if any; it never reports.
    void cancel();
    bool isLoading() const { return m_loading; }
    // The file being read; empty when none is.
    QString path() const { return m_loading ? m_path : QString(); }

signals:
    // How far the reading got, 0 to 100.
    void progress(int percent);
    // The reading ended (read or not): the caller takes the result.
    void finished(std::shared_ptr<DocumentLoader::Result> result);

private:
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr; // lives on m_thread
    std::shared_ptr<std::atomic<bool>> m_stop;
    quint64 m_generation = 0;
    bool m_loading = false;
    QString m_path;
};
