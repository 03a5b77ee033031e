#pragma once

#include "search/textcache.h"
#include "search/textmatcher.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

// A note holding matches, by its path below the searched folder (the program's path form).
struct NoteMatches {
    QString path;
    QList<LineMatch> lines;
};

// Searches the text of every note below a folder on worker threads: the folder is listed
// by the tree's rules (hidden entries left out, only regular files are notes, a folder linked
// into itself is read once), each note is read and its visible text matched. Results come in
// batches while the search runs; starting a new search cancels the running one at once, and
// nothing of a cancelled search arrives afterwards.
class TextSearch : public QObject {
    Q_OBJECT

public:
    explicit TextSearch(QObject *parent = nullptr);
    ~TextSearch() override; // cancels and waits for the workers

    // Starts searching below `folder` (ending with "/"); an empty query finds nothing. Gives
    // the number of this search, which its signals carry.
    int start(const QString &folder, const QString &query, SearchOptions options);
    // Stops the running search; its finished() is not sent.
    void cancel();
    bool isRunning() const;
    // The text cache searches use; null for none. The program folder's cache by default.
    void setCache(std::shared_ptr<TextCache> cache);
    // Notes read at once (tests and benchmarks); the processor's count by default.
    void setWorkerCount(int count);
    // The most lines of one note that are reported.
    static constexpr int kLinesPerNote = 1000;

signals:
    void matchesFound(int search, const QList<NoteMatches> &notes);
    void progress(int search, qint64 notesRead);
    void finished(int search, qint64 notesRead);

private:
    struct Run;
    void deliver(int search, const QList<NoteMatches> &notes);
    void runWorker(const std::shared_ptr<Run> &run);

    QThreadPool m_pool;
    std::shared_ptr<Run> m_run;
    std::shared_ptr<TextCache> m_cache;
    bool m_cacheChosen = false;
    int m_lastSearch = 0;
};

// Every match below `folder`, notes in the order of their paths: runs a search to its end
// (on worker threads, the calling thread waits in an event loop) with `cache`.
QList<NoteMatches> SearchNotesNow(const QString &folder, const QString &query,
                                  SearchOptions options,
                                  std::shared_ptr<TextCache> cache = TextCache::forProgramFolder());
