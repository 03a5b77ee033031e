/*
 * Keeps past versions of notes, and deleted items, in a ".history/" folder beside "UserFiles/"
 * under the program folder. A "paths" file maps each note's path relative to the program folder to
 * a random id. Each id's folder holds an "index" that lists packs and versions, plus pack files of
 * compressed records, where each record is either a whole content or a difference from the record
 * before it in the same pack. Versions are kept on a one-thread pool, so they are stored in call
 * order, and always under m_lock; public readers first wait for the pool to empty and then take
 * the lock. Each kept version is followed by the retention rules and, when the running size
 * estimate passes the limit, by pruning of the oldest versions and deleted items.
 */
#include "history/notehistory.h"

#include "history/changedline.h"
#include "history/retention.h"
#include "history/versionpack.h"
#include "platform/atomicfile.h"
#include "platform/fileoperation.h"
#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "platform/readfully.h"
#include "platform/systemerror.h"
#include "store/contenthash.h"
#include "store/documentio.h"
#include "store/paths.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line of each file kind. A paths or index file starting otherwise is reported as
// damaged, and a deleted item's manifest starting otherwise is skipped.
constexpr char kPathsHeader[] = "quillo-history-paths 1";
constexpr char kNoteHeader[] = "quillo-history-note 1";
constexpr char kDeletedHeader[] = "quillo-history-deleted 1";

QString reasonOf(int error) {
    return SystemErrorText(error);
}

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

// A whole file's bytes by its path's exact bytes; false and the reason when it cannot be read.
bool readFile(const QString &path, QByteArray *bytes, QString *error, bool *missing = nullptr) {
    // `missing` is set only when opening fails with ENOENT, which lets callers treat an absent
    // file as an empty one rather than as an error.
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT;
        setError(error, reasonOf(errno));
        return false;
    }
    struct stat info {};
    QByteArray data;
    qsizetype got = 0;
    // Only a regular file is read. The buffer is sized from fstat and then cut to the count
    // ReadFully reports.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        data.resize(qsizetype(info.st_size));
        ok = ReadFully(fd, data.data(), data.size(), &got);
        data.truncate(got);
    }
    // errno is saved before close can change it; a failure that left errno at zero, such as a
    // directory, is reported as EISDIR.
    const int saved = ok ? 0 : (errno ? errno : EISDIR);
    ::close(fd);
    if (!ok) {
        setError(error, reasonOf(saved));
        return false;
    }
    *bytes = data;
    return true;
}

// Reads through a descriptor opened before the note was replaced, so it returns the content from
// before the replacement.
bool readOpenFile(int fd, QByteArray *bytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    QByteArray data(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    if (!ReadFully(fd, data.data(), data.size(), &got, 0))
        return false;
    data.truncate(got);
    *bytes = data;
    return true;
}

bool makeFolder(const QString &path, QString *error) {
    // An already existing folder counts as made; 0700 keeps the history readable by the owner
    // only.
    if (::mkdir(NativePath(path).constData(), 0700) == 0 || errno == EEXIST)
        return true;
    setError(error, reasonOf(errno));
    return false;
}

// Every folder on the way to `path` (ending with "/"), by their exact bytes.
bool makeFolders(const QString &path, QString *error) {
    // Each "/" after the first character ends a folder to make, so "/h/p/.history/" makes "/h",
    // "/h/p" and "/h/p/.history". Anything after the last "/" is not made, which is why callers
    // pass paths ending in "/".
    for (qsizetype i = path.indexOf(QLatin1Char('/'), 1); i >= 0;
         i = path.indexOf(QLatin1Char('/'), i + 1)) {
        if (!makeFolder(path.left(i), error))
            return false;
    }
    return true;
}

// Everything except unreserved characters and "/" is percent-encoded, so a key holding spaces or
// line breaks stays a single field of a space-separated line.
QByteArray encoded(const QByteArray &bytes) {
    return bytes.toPercentEncoding("/", QByteArray());
}

// 64 random bits as 16 hex digits, zero-padded, so every id has the same length.
QByteArray newId() {
    const quint64 a = QRandomGenerator::global()->generate64();
    return QByteArray::number(a, 16).rightJustified(16, '0');
}

// nftw's callback gets no user pointer, so the sum lives in a per-thread variable; the pool thread
// and the caller's thread each count into their own.
thread_local qint64 t_walkTotal = 0;

// Counts allocated blocks of regular files, not their lengths: a 1-byte file taking 8 blocks
// counts as 4096 bytes.
int addSize(const char *, const struct stat *info, int type, struct FTW *) {
    if (type == FTW_F)
        t_walkTotal += qint64(info->st_blocks) * 512;
    return 0;
}

// The bytes the files below `folder` take on the disk.
qint64 treeSize(const QString &folder) {
    t_walkTotal = 0;
    ::nftw(NativePath(folder).constData(), addSize, 16, FTW_PHYS);
    return t_walkTotal;
}

void removeTree(const QString &path) {
    ShellFileOperation(path, QString(), FO_DELETE);
}

QString versionCopyLabel(const QDateTime &time) {
    return QStringLiteral("версия ") + CopyTimeLabel(time);
}

// A file held open from before it was replaced: its old content stays readable.
struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// One thread runs the jobs in the order they were started, and an expiry of -1 keeps that thread
// alive between jobs.
NoteHistory::NoteHistory(const QString &programFolder, QObject *parent)
    : QObject(parent), m_program(programFolder),
      m_folder(programFolder + QStringLiteral(".history/")),
      m_clock([] { return QDateTime::currentDateTime(); }) {
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

NoteHistory::~NoteHistory() {
    // Waits for pending jobs, because they use this object.
    m_pool.waitForDone();
}

void NoteHistory::setClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
}

void NoteHistory::setSizeLimit(qint64 bytes) {
    QMutexLocker locker(&m_lock);
    m_limit = bytes;
}

void NoteHistory::waitForIdle() {
    m_pool.waitForDone();
}

QDateTime NoteHistory::now() const {
    return m_clock();
}

bool NoteHistory::inStore(const QString &path) const {
    // Only items under UserFiles get a history; this is a plain prefix test on the path.
    return path.startsWith(m_program + QStringLiteral("UserFiles/"));
}

QByteArray NoteHistory::relativeKey(const QString &path) const {
    // The key is the path without the program folder and without trailing slashes: with program
    // folder "/p/", "/p/UserFiles/A/" gives "UserFiles/A". Callers check inStore first, so the
    // prefix is there.
    QString relative = path.mid(m_program.size());
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    return NativePath(relative);
}

QString NoteHistory::noteFolder(const QByteArray &id) const {
    return m_folder + QStringLiteral("notes/") + QString::fromLatin1(id) + QLatin1Char('/');
}

void NoteHistory::runInBackground(std::function<void()> job) {
    m_pool.start(std::move(job));
}

// The file is opened before it is replaced, and its time is taken now. The returned callback is
// meant to run after the write: only when the write succeeded is the old content read from that
// descriptor and kept in the background. No file to open gives an empty function, which callers
// must not call.
std::function<void(bool)> NoteHistory::aboutToReplace(const QString &path,
                                                      const QByteArray &newContent) {
    if (!inStore(path))
        return {};
    auto file = std::make_shared<OpenFile>();
    file->fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (file->fd < 0)
        return {}; // a new note: nothing is replaced
    const QDateTime time = now();
    return [this, file, path, newContent, time](bool written) {
        if (!written)
            return;
        runInBackground([this, file, path, newContent, time] {
            QByteArray old;
            if (!readOpenFile(file->fd, &old)) {
                emit versionNotKept(path, reasonOf(errno));
                return;
            }
            keepInBackground(path, old, newContent, time, false);
        });
    };
}

void NoteHistory::keepDroppedEdits(const QString &path, const QByteArray &content) {
    // The edits being discarded become an unsaved version; the file on disk (empty when
    // unreadable) serves as the next content for its first changed line.
    if (!inStore(path))
        return;
    const QDateTime time = now();
    runInBackground([this, path, content, time] {
        QByteArray onDisk;
        readFile(path, &onDisk, nullptr);
        keepInBackground(path, content, onDisk, time, true);
    });
}

void NoteHistory::keepInBackground(const QString &path, const QByteArray &content,
                                   const QByteArray &next, const QDateTime &time, bool unsaved) {
    QString error;
    bool kept;
    {
        QMutexLocker locker(&m_lock);
        kept = keepLocked(path, content, next, time, unsaved, &error);
    }
    if (!kept)
        emit versionNotKept(path, error);
}

// A missing paths file gives an empty map and success. Each line is "id encoded-key"; lines
// without exactly two fields, such as the empty one after the final line break, are skipped.
bool NoteHistory::loadPaths(PathMap *map, QString *error) const {
    map->clear();
    QByteArray bytes;
    bool missing = false;
    if (!readFile(m_folder + QStringLiteral("paths"), &bytes, error, &missing))
        return missing;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.value(0) != kPathsHeader) {
        setError(error, QStringLiteral("список заметок истории повреждён"));
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.size() == 2)
            map->insert(QByteArray::fromPercentEncoding(fields.at(1)), fields.at(0));
    }
    return true;
}

// Keys are written sorted, so the same map always gives the same bytes. The history folder is made
// first, since the paths file may be the first thing written.
bool NoteHistory::savePaths(const PathMap &map, QString *error) const {
    QByteArray out = kPathsHeader;
    out += '\n';
    QList<QByteArray> keys = map.keys();
    std::sort(keys.begin(), keys.end());
    for (const QByteArray &key : keys)
        out += map.value(key) + ' ' + encoded(key) + '\n';
    return makeFolders(m_folder, error) &&
           WriteFileAtomically(m_folder + QStringLiteral("paths"), out, error);
}

// "p" lines give a pack's name and its comma-separated record hashes in record order; "v" lines
// give time in milliseconds, size, u or s, hash and the encoded first changed line. Version
// numbers are 1-based positions in the file, and unknown lines are skipped. A missing index gives
// an empty one and success.
bool NoteHistory::loadNote(const QByteArray &id, NoteIndex *index, QString *error) const {
    *index = NoteIndex();
    QByteArray bytes;
    bool missing = false;
    if (!readFile(noteFolder(id) + QStringLiteral("index"), &bytes, error, &missing))
        return missing;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.value(0) != kNoteHeader) {
        setError(error, QStringLiteral("история заметки повреждена"));
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).split(' ');
        if (f.value(0) == "p" && f.size() == 3) {
            Pack pack;
            pack.name = QString::fromLatin1(f.at(1));
            for (const QByteArray &h : f.at(2).split(','))
                if (!h.isEmpty())
                    pack.hashes.append(QByteArray::fromHex(h));
            index->packs.append(pack);
        } else if (f.value(0) == "v" && f.size() == 6) {
            NoteVersion v;
            v.time = QDateTime::fromMSecsSinceEpoch(f.at(1).toLongLong());
            v.size = f.at(2).toLongLong();
            v.unsaved = f.at(3) == "u";
            v.hash = QByteArray::fromHex(f.at(4));
            v.firstChangedLine = QString::fromUtf8(QByteArray::fromPercentEncoding(f.at(5)));
            v.number = int(index->versions.size()) + 1;
            index->versions.append(v);
        }
    }
    return true;
}

// Expects the note's folder to exist already; keepLocked makes it before the first save.
bool NoteHistory::saveNote(const QByteArray &id, const NoteIndex &index, QString *error) const {
    QByteArray out = kNoteHeader;
    out += '\n';
    for (const Pack &pack : index.packs) {
        QList<QByteArray> hashes;
        for (const QByteArray &h : pack.hashes)
            hashes.append(h.toHex());
        out += "p " + pack.name.toLatin1() + ' ' + hashes.join(',') + '\n';
    }
    for (const NoteVersion &v : index.versions)
        out += "v " + QByteArray::number(v.time.toMSecsSinceEpoch()) + ' ' +
               QByteArray::number(v.size) + ' ' + (v.unsaved ? "u " : "s ") + v.hash.toHex() + ' ' +
               encoded(v.firstChangedLine.toUtf8()) + '\n';
    return WriteFileAtomically(noteFolder(id) + QStringLiteral("index"), out, error);
}

// The version's record is found by position: the first pack listing its hash holds the record at
// that same index. The record's stored hash and the hash of the content read back must both match,
// or the version is reported as damaged.
bool NoteHistory::readVersionLocked(const QByteArray &id, const NoteIndex &index, int number,
                                    QByteArray *content, QString *error) const {
    if (number < 1 || number > index.versions.size()) {
        setError(error, QStringLiteral("нет такой версии"));
        return false;
    }
    const QByteArray &hash = index.versions.at(number - 1).hash;
    for (const Pack &pack : index.packs) {
        const qsizetype at = pack.hashes.indexOf(hash);
        if (at < 0)
            continue;
        QByteArray bytes;
        QList<PackRecord> records;
        if (!readFile(noteFolder(id) + pack.name, &bytes, error))
            return false;
        if (!ParsePack(bytes, &records) || records.size() <= at || records.at(at).hash != hash ||
            !ReadPackRecord(records, at, content) || ContentHash(*content) != hash) {
            setError(error, QStringLiteral("версия в истории повреждена"));
            return false;
        }
        return true;
    }
    setError(error, QStringLiteral("версия в истории не найдена"));
    return false;
}

bool NoteHistory::keepLocked(const QString &path, const QByteArray &content, const QByteArray &next,
                             const QDateTime &time, bool unsaved, QString *error) {
    // An unchanged note makes no version.
    if (content == next)
        return true;
    PathMap paths;
    if (!loadPaths(&paths, error))
        return false;
    const QByteArray key = relativeKey(path);
    QByteArray id = paths.value(key);
    // A path seen for the first time gets a fresh id, and the paths file is saved before anything
    // is written under that id.
    if (id.isEmpty()) {
        id = newId();
        paths.insert(key, id);
        if (!savePaths(paths, error))
            return false;
    }
    NoteIndex index;
    if (!loadNote(id, &index, error))
        return false;
    const QByteArray hash = ContentHash(content);
    // The same content as the newest version is no new version.
    if (!index.versions.isEmpty() && index.versions.constLast().hash == hash)
        return true;
    if (!makeFolders(noteFolder(id), error))
        return false;

    // Content already held by some pack, such as a note changed back to an older text, gets a new
    // version entry but no new record.
    bool stored = false;
    for (const Pack &pack : std::as_const(index.packs))
        stored = stored || pack.hashes.contains(hash);
    qint64 written = 0;
    if (!stored) {
        // Added to the last pack as its difference from the pack's newest content, or as the
        // first, whole content of a new pack.
        QList<PackRecord> records;
        QByteArray previous;
        Pack *pack = index.packs.isEmpty() ? nullptr : &index.packs.last();
        // A pack holding kMaxPackRecords records is full, so a new pack is started.
        if (pack && pack->hashes.size() >= kMaxPackRecords)
            pack = nullptr;
        if (pack) {
            QByteArray bytes;
            qint64 total = 0;
            // The pack is added to only when its file parses and has as many records as the index
            // lists; otherwise a new pack is started.
            if (readFile(noteFolder(id) + pack->name, &bytes, nullptr) &&
                ParsePack(bytes, &records) && records.size() == pack->hashes.size()) {
                for (const PackRecord &r : std::as_const(records))
                    total += r.size;
                // m_tail holds the newest content kept by this object. When it is this pack's last
                // record, that content is used directly instead of being read back out of the
                // pack.
                if (m_tail.id == id && m_tail.pack == pack->name &&
                    m_tail.hash == pack->hashes.constLast())
                    previous = m_tail.content;
                else if (!ReadPackRecord(records, records.size() - 1, &previous))
                    records.clear();
            } else {
                records.clear();
            }
            // records[i].size summed with the new content's size; over kMaxPackContent starts a
            // new pack.
            if (records.isEmpty() || total + content.size() > kMaxPackContent)
                pack = nullptr;
        }
        if (!pack) {
            // New packs take the highest existing number plus one: with packs p1 and p3 the new
            // one is p4.
            int last = 0;
            for (const Pack &p : std::as_const(index.packs))
                last = std::max(last, p.name.mid(1).toInt());
            index.packs.append(Pack{QStringLiteral("p%1").arg(last + 1), {}});
            pack = &index.packs.last();
            records.clear();
            previous.clear();
        }
        PackRecord record;
        // The fourth argument is false for a pack's first record, which is stored whole; later
        // records are stored against `previous`.
        if (!CompressRecord(content, previous, !records.isEmpty(), hash, &record)) {
            setError(error, QStringLiteral("не удалось сжать версию"));
            return false;
        }
        records.append(record);
        const QByteArray bytes = PackBytes(records);
        // The pack file is written before the index, so the index only names records that are
        // already on disk.
        if (!WriteFileAtomically(noteFolder(id) + pack->name, bytes, error))
            return false;
        pack->hashes.append(hash);
        // The record's frame size feeds the running size estimate.
        written = record.frame.size();
        m_tail = Tail{id, pack->name, hash, content};
    }
    NoteVersion version;
    version.time = time;
    version.size = content.size();
    version.unsaved = unsaved;
    version.hash = hash;
    version.firstChangedLine =
        FirstChangedLine(content, next, DocumentKindOf(path) == DocumentKind::RichText);
    version.number = int(index.versions.size()) + 1;
    index.versions.append(version);
    if (!saveNote(id, index, error))
        return false;

    QList<QDateTime> times;
    for (const NoteVersion &v : std::as_const(index.versions))
        times.append(v.time);
    // Retention runs after the new version is saved, against the current time.
    const QList<qsizetype> expired = VersionsPastRetention(times, now());
    if (!expired.isEmpty())
        dropVersions(id, &index, expired, nullptr);

    // Each version adds its frame plus 512 bytes for the index to the estimate. An estimate of -1
    // means unknown, and pruning then recounts it.
    if (m_sizeEstimate >= 0)
        m_sizeEstimate += written + 512;
    if (m_sizeEstimate < 0 || m_sizeEstimate > sizeLimit())
        pruneLocked();
    return true;
}

// `dropped` holds positions in index->versions. Removing from the highest position down keeps the
// lower positions valid. The rest are renumbered from 1.
bool NoteHistory::dropVersions(const QByteArray &id, NoteIndex *index, QList<qsizetype> dropped,
                               QString *error) {
    std::sort(dropped.begin(), dropped.end());
    for (qsizetype i = dropped.size() - 1; i >= 0; --i)
        index->versions.removeAt(dropped.at(i));
    QSet<QByteArray> referenced;
    for (qsizetype i = 0; i < index->versions.size(); ++i) {
        index->versions[i].number = int(i) + 1;
        referenced.insert(index->versions.at(i).hash);
    }
    int last = 0;
    for (const Pack &p : std::as_const(index->packs))
        last = std::max(last, p.name.mid(1).toInt());
    // A pack that lost versions is written again under a new name with the rest, so the index
    // never names a pack whose content it does not describe.
    QStringList gone;
    QList<Pack> packs;
    for (const Pack &pack : std::as_const(index->packs)) {
        bool whole = true;
        for (const QByteArray &h : pack.hashes)
            whole = whole && referenced.contains(h);
        if (whole) {
            packs.append(pack);
            continue;
        }
        gone.append(pack.name);
        QByteArray bytes;
        QList<PackRecord> records;
        // A pack that cannot be read or parsed is left out of the new list, so versions stored
        // only there can no longer be read.
        if (!readFile(noteFolder(id) + pack.name, &bytes, error) || !ParsePack(bytes, &records))
            continue; // a damaged pack: its versions are lost either way
        QList<PackRecord> kept;
        QByteArray current, previousKept;
        Pack repacked{QStringLiteral("p%1").arg(++last), {}};
        // Every record is decoded in order against the one before it, because later records depend
        // on it; only referenced ones are compressed again, against the previous kept content.
        for (const PackRecord &r : std::as_const(records)) {
            QByteArray content;
            // A record that fails to decode ends the rebuild; the records kept before it still go
            // into the new pack.
            if (!DecompressRecord(r, current, &content))
                break;
            current = content;
            if (!referenced.contains(r.hash))
                continue;
            PackRecord again;
            if (!CompressRecord(content, previousKept, !kept.isEmpty(), r.hash, &again))
                break;
            kept.append(again);
            repacked.hashes.append(r.hash);
            previousKept = content;
        }
        // A pack with no versions left gets no new file.
        if (kept.isEmpty())
            continue;
        if (!WriteFileAtomically(noteFolder(id) + repacked.name, PackBytes(kept), error))
            return false;
        packs.append(repacked);
    }
    index->packs = packs;
    // The old packs are unlinked only after the index that no longer names them is saved.
    if (!saveNote(id, *index, error))
        return false;
    for (const QString &name : std::as_const(gone))
        ::unlink(NativePath(noteFolder(id) + name).constData());
    // m_tail may name a pack that was just replaced, so it is cleared.
    if (m_tail.id == id)
        m_tail = Tail();
    return true;
}

// A limit set above zero wins. Otherwise the automatic limit is worked out once from the size of
// UserFiles and then cached.
qint64 NoteHistory::sizeLimit() {
    if (m_limit > 0)
        return m_limit;
    if (m_automaticLimit < 0)
        m_automaticLimit = AutomaticHistoryLimit(treeSize(m_program + QStringLiteral("UserFiles")));
    return m_automaticLimit;
}

qint64 NoteHistory::diskSize() const {
    return treeSize(m_folder);
}

QList<NoteVersion> NoteHistory::versions(const QString &path) {
    // Waiting first makes versions kept in the background visible to this read. A history that
    // cannot be read gives an empty list.
    waitForIdle();
    QMutexLocker locker(&m_lock);
    PathMap paths;
    NoteIndex index;
    if (!loadPaths(&paths, nullptr))
        return {};
    const QByteArray id = paths.value(relativeKey(path));
    if (id.isEmpty() || !loadNote(id, &index, nullptr))
        return {};
    return index.versions;
}

bool NoteHistory::readVersion(const QString &path, int number, QByteArray *content,
                              QString *error) {
    waitForIdle();
    QMutexLocker locker(&m_lock);
    PathMap paths;
    NoteIndex index;
    if (!loadPaths(&paths, error))
        return false;
    const QByteArray id = paths.value(relativeKey(path));
    if (id.isEmpty()) {
        setError(error, QStringLiteral("у заметки нет истории"));
        return false;
    }
    return loadNote(id, &index, error) && readVersionLocked(id, index, number, content, error);
}

// readVersion takes and releases the lock itself, so it runs before this method locks. The current
// content is kept as a version before being overwritten, which makes the restore itself
// reversible; a missing file is simply written.
bool NoteHistory::restoreVersion(const QString &path, int number, QString *error) {
    QByteArray restored;
    if (!readVersion(path, number, &restored, error))
        return false;
    QMutexLocker locker(&m_lock);
    QByteArray current;
    bool missing = false;
    if (!readFile(path, &current, error, &missing) && !missing)
        return false;
    if (current == restored)
        return true;
    if (!missing && !keepLocked(path, current, restored, now(), false, error))
        return false;
    return WriteFileAtomically(path, restored, error);
}

// The copy is named after the version's time; a number out of range has already failed in
// readVersion.
QString NoteHistory::saveVersionCopy(const QString &path, int number, QString *error) {
    QByteArray content;
    if (!readVersion(path, number, &content, error))
        return {};
    const QList<NoteVersion> all = versions(path);
    const QString copy = LabelledCopyPath(path, versionCopyLabel(all.value(number - 1).time));
    if (!WriteFileAtomically(copy, content, error))
        return {};
    return copy;
}

// A moved item takes its key and every key below it: moving "UserFiles/A" to "UserFiles/B" turns
// "UserFiles/A/n.rtf" into "UserFiles/B/n.rtf". A move out of the store drops those keys. This
// runs on the pool, so it comes after any version still being kept.
void NoteHistory::itemMoved(const QString &oldPath, const QString &newPath) {
    if (!inStore(oldPath))
        return;
    const QByteArray from = relativeKey(oldPath);
    const QByteArray to = inStore(newPath) ? relativeKey(newPath) : QByteArray();
    runInBackground([this, from, to] {
        QMutexLocker locker(&m_lock);
        PathMap paths, moved;
        if (!loadPaths(&paths, nullptr))
            return;
        bool changed = false;
        for (auto i = paths.cbegin(); i != paths.cend(); ++i) {
            // Matching on from + "/" keeps "UserFiles/AB" from being taken as below "UserFiles/A".
            const bool below = i.key().startsWith(from + '/');
            if (i.key() != from && !below) {
                moved.insert(i.key(), i.value());
                continue;
            }
            changed = true;
            if (!to.isEmpty())
                moved.insert(to + i.key().mid(from.size()), i.value());
        }
        if (changed)
            savePaths(moved, nullptr);
    });
}

// Moves the item into a new folder under deleted/ named by millisecond time plus a random id. The
// manifest lists the ids of every note at or below the path, so their histories can be attached
// again on restore.
bool NoteHistory::keepDeletedItem(const QString &path, QString *error) {
    waitForIdle();
    QMutexLocker locker(&m_lock);
    const PathType type = TypeOfPath(path);
    if (!inStore(path) || type == PathType::Missing) {
        setError(error, QStringLiteral("элемент не найден"));
        return false;
    }
    const QDateTime time = now();
    const QByteArray id = QByteArray::number(time.toMSecsSinceEpoch()) + '-' + newId();
    const QString place = m_folder + QStringLiteral("deleted/") + QString::fromLatin1(id) + '/';
    if (!makeFolders(place + QStringLiteral("item/"), error))
        return false;
    PathMap paths;
    loadPaths(&paths, nullptr);
    const QByteArray key = relativeKey(path);
    QByteArray manifest = kDeletedHeader;
    manifest += "\npath " + encoded(key) + "\ntime " +
                QByteArray::number(time.toMSecsSinceEpoch()) + "\nfolder " +
                (type == PathType::Folder ? "1" : "0") + '\n';
    PathMap rest;
    for (auto i = paths.cbegin(); i != paths.cend(); ++i) {
        if (i.key() == key || i.key().startsWith(key + '/'))
            manifest += "note " + i.value() + ' ' + encoded(i.key()) + '\n';
        else
            rest.insert(i.key(), i.value());
    }
    QString reason;
    // The manifest is written before the move. If either step fails, the partly made folder is
    // removed and the paths stay as they were.
    if (!WriteFileAtomically(place + QStringLiteral("manifest"), manifest, &reason) ||
        ShellFileOperation(path, place + QStringLiteral("item/"), FO_MOVE, &reason) != 0) {
        removeTree(place);
        setError(error, reason);
        return false;
    }
    if (rest.size() != paths.size())
        savePaths(rest, nullptr);
    m_sizeEstimate = -1; // counted again at the next version
    return true;
}

namespace {

// The contents of a deleted item's manifest: its former key, when it was deleted, whether it was a
// folder, and the notes whose histories went with it.
struct Manifest {
    QByteArray path;
    QDateTime time;
    bool folder = false;
    QList<QPair<QByteArray, QByteArray>> notes; // id, relative path
};

// The header line itself never has one of the matched shapes, so it is skipped by the loop. A
// manifest without a path or without a valid time is rejected.
bool readManifest(const QString &file, Manifest *m) {
    QByteArray bytes;
    if (!readFile(file, &bytes, nullptr))
        return false;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.value(0) != kDeletedHeader)
        return false;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) == "path" && f.size() == 2)
            m->path = QByteArray::fromPercentEncoding(f.at(1));
        else if (f.value(0) == "time" && f.size() == 2)
            m->time = QDateTime::fromMSecsSinceEpoch(f.at(1).toLongLong());
        else if (f.value(0) == "folder" && f.size() == 2)
            m->folder = f.at(1) == "1";
        else if (f.value(0) == "note" && f.size() == 3)
            m->notes.append({f.at(1), QByteArray::fromPercentEncoding(f.at(2))});
    }
    return !m->path.isEmpty() && m->time.isValid();
}

} // namespace

// An entry counts only when its manifest reads and its item folder holds exactly one entry. Items
// are listed newest first, with equal times ordered by id, descending.
QList<DeletedItem> NoteHistory::deletedItems() {
    waitForIdle();
    QMutexLocker locker(&m_lock);
    QList<DeletedItem> items;
    const QString deleted = m_folder + QStringLiteral("deleted/");
    for (const QString &id : FolderEntryNames(deleted)) {
        Manifest m;
        if (!readManifest(deleted + id + QStringLiteral("/manifest"), &m) ||
            FolderEntryNames(deleted + id + QStringLiteral("/item")).size() != 1)
            continue;
        items.append({id, m_program + PathFromNative(m.path), m.time, m.folder});
    }
    std::sort(items.begin(), items.end(), [](const DeletedItem &a, const DeletedItem &b) {
        return a.time > b.time || (a.time == b.time && a.id > b.id);
    });
    return items;
}

bool NoteHistory::restoreDeletedItem(const QString &id, QString *restoredPath, QString *error) {
    waitForIdle();
    QMutexLocker locker(&m_lock);
    const QString place = m_folder + QStringLiteral("deleted/") + id + QLatin1Char('/');
    Manifest m;
    const QStringList inside = FolderEntryNames(place + QStringLiteral("item"));
    // An id containing "/" is refused, so the place looked at stays directly under deleted/.
    if (id.contains(QLatin1Char('/')) || !readManifest(place + QStringLiteral("manifest"), &m) ||
        inside.size() != 1) {
        setError(error, QStringLiteral("удалённый элемент не найден в истории"));
        return false;
    }
    const QString item = place + QStringLiteral("item/") + inside.constFirst();
    const QString former = m_program + PathFromNative(m.path);
    if (!inStore(former) || !makeFolders(ParentPath(former), error))
        return false;
    // The former place, or a free name beside whatever holds it now; the rename itself never
    // replaces anything, so an item that took the name meanwhile makes it try the next one.
    QString target = former;
    QString reason;
    // A name that is taken, or a rename that fails with EEXIST, moves on to a labelled copy name
    // beside the former place. Any other error, or 100 failed tries, ends the restore.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (TypeOfPath(target) == PathType::Missing) {
            const int code = ShellFileOperation(item, target, FO_RENAME, &reason);
            if (code == 0)
                break;
            if (code != EEXIST) {
                setError(error, reason);
                return false;
            }
        }
        target = LabelledCopyPath(former, QStringLiteral("восстановлено ") + CopyTimeLabel(now()));
        if (attempt == 99) {
            setError(error, reason);
            return false;
        }
    }
    // Note keys are moved onto the restored path: with manifest path "UserFiles/A", a note key
    // "UserFiles/A/n.rtf" and the item restored as "UserFiles/C", the note becomes
    // "UserFiles/C/n.rtf".
    if (!m.notes.isEmpty()) {
        PathMap paths;
        loadPaths(&paths, nullptr);
        const QByteArray key = relativeKey(target);
        for (const auto &[noteId, relative] : std::as_const(m.notes))
            paths.insert(key + relative.mid(m.path.size()), noteId);
        savePaths(paths, nullptr);
    }
    // The deleted-item folder is removed only after the item has been moved out of it.
    removeTree(place);
    if (restoredPath)
        *restoredPath = target;
    return true;
}

void NoteHistory::prune() {
    waitForIdle();
    QMutexLocker locker(&m_lock);
    pruneLocked();
}

// First, expired deleted items are removed together with the history folders of the notes they
// carried, and every note is passed through retention. Then, while the history is over its limit,
// the oldest versions and deleted items are dropped. The final recount makes m_sizeEstimate exact
// again.
void NoteHistory::pruneLocked() {
    const QDateTime time = now();
    const QString deletedFolder = m_folder + QStringLiteral("deleted/");
    struct Deleted {
        QString place;
        Manifest manifest;
    };
    QList<Deleted> deleted;
    for (const QString &id : FolderEntryNames(deletedFolder)) {
        Deleted d{deletedFolder + id + QLatin1Char('/'), {}};
        if (!readManifest(d.place + QStringLiteral("manifest"), &d.manifest))
            continue;
        if (DeletedItemExpired(d.manifest.time, time)) {
            for (const auto &note : std::as_const(d.manifest.notes))
                removeTree(noteFolder(note.first));
            removeTree(d.place);
            continue;
        }
        deleted.append(d);
    }

    // Every note's versions by the retention rules.
    struct Note {
        QByteArray id;
        NoteIndex index;
    };
    QList<Note> notes;
    for (const QString &name : FolderEntryNames(m_folder + QStringLiteral("notes/"))) {
        Note note{name.toLatin1(), {}};
        if (!loadNote(note.id, &note.index, nullptr))
            continue;
        QList<QDateTime> times;
        for (const NoteVersion &v : std::as_const(note.index.versions))
            times.append(v.time);
        const QList<qsizetype> expired = VersionsPastRetention(times, time);
        if (!expired.isEmpty())
            dropVersions(note.id, &note.index, expired, nullptr);
        notes.append(note);
    }

    // Over the limit: the oldest go first, versions and deleted items alike, but never the
    // newest version of a note. A version's share is what its record takes in its pack.
    qint64 total = treeSize(m_folder);
    const qint64 limit = sizeLimit();
    if (total > limit) {
        struct Candidate {
            QDateTime time;
            int note = -1; // index into notes, or -1 for a deleted item
            qsizetype version = -1;
            int deletedItem = -1;
            qint64 bytes = 0;
        };
        QList<Candidate> candidates;
        for (int n = 0; n < notes.size(); ++n) {
            const NoteIndex &index = notes.at(n).index;
            QHash<QByteArray, qint64> recordBytes;
            for (const Pack &pack : index.packs) {
                QByteArray bytes;
                QList<PackRecord> records;
                // A record's share is its frame size plus a fixed allowance.
                if (readFile(noteFolder(notes.at(n).id) + pack.name, &bytes, nullptr) &&
                    ParsePack(bytes, &records))
                    for (const PackRecord &r : std::as_const(records))
                        recordBytes.insert(r.hash, r.frame.size() + 56);
            }
            // The newest version of each note is never a candidate. take() gives a shared hash's
            // bytes only to its first version, so the record is counted once.
            for (qsizetype v = 0; v + 1 < index.versions.size(); ++v)
                candidates.append({index.versions.at(v).time, n, v, -1,
                                   recordBytes.take(index.versions.at(v).hash)});
        }
        for (int d = 0; d < deleted.size(); ++d)
            candidates.append(
                {deleted.at(d).manifest.time, -1, -1, d, treeSize(deleted.at(d).place)});
        // Oldest first, whatever their kind, so the earliest history goes first.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate &a, const Candidate &b) { return a.time < b.time; });
        QHash<int, QList<qsizetype>> drops;
        for (const Candidate &c : std::as_const(candidates)) {
            if (total <= limit)
                break;
            // `total` falls by each candidate's estimated bytes, so the loop stops once the
            // estimate reaches the limit.
            total -= c.bytes;
            if (c.deletedItem >= 0) {
                const Deleted &d = deleted.at(c.deletedItem);
                for (const auto &note : std::as_const(d.manifest.notes))
                    removeTree(noteFolder(note.first));
                removeTree(d.place);
            } else {
                drops[c.note].append(c.version);
            }
        }
        // Dropped versions are collected per note and removed in one dropVersions call each, so
        // each pack is rewritten at most once.
        for (auto i = drops.cbegin(); i != drops.cend(); ++i)
            dropVersions(notes[i.key()].id, &notes[i.key()].index, i.value(), nullptr);
    }
    m_sizeEstimate = treeSize(m_folder);
}
