#include "search/textcache.h"

#include "platform/atomicfile.h"
#include "platform/nativepath.h"
#include "platform/programfolder.h"
#include "search/textmatcher.h"

#include <QHashFunctions>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// The file's layout, in this machine's byte order: a header, one record per note, the paths,
// the texts. A file of another layout version is no cache of ours.
constexpr char kMagic[8] = {'Q', 'u', 'i', 'l', 'l', 'o', 'T', 'C'};
constexpr quint32 kVersion = 1;
constexpr quint32 kNoText = 0xFFFFFFFF; // a record's textLength for a file that is no text

struct Header {
    char magic[8];
    quint32 version;
    quint32 count;
    quint64 pathBytes;
    quint64 textBytes;
    quint64 checksum; // of everything after the header
    quint64 reserved[3];
};
static_assert(sizeof(Header) == 64);

struct Record {
    quint64 size;
    qint64 modifiedNs;
    qint64 changedNs;
    quint64 inode;
    quint64 device;
    quint64 pathOffset;
    quint64 textOffset;
    quint32 pathLength;
    quint32 textLength;
};
static_assert(sizeof(Record) == 64);

// A 64-bit checksum over bytes given in pieces of any length; fast enough that a damaged file
// costs nothing to find when the cache is read.
class Checksum {
public:
    void add(const char *p, size_t n) {
        m_total += n;
        while (m_held > 0 && m_held < 8 && n > 0) {
            m_buffer[m_held++] = *p++;
            --n;
        }
        if (m_held == 8) {
            mix(load(m_buffer));
            m_held = 0;
        }
        for (; n >= 8; p += 8, n -= 8)
            mix(load(p));
        while (n > 0) {
            m_buffer[m_held++] = *p++;
            --n;
        }
    }
    quint64 value() const {
        Checksum c = *this;
        if (c.m_held > 0) {
            std::memset(c.m_buffer + c.m_held, 0, size_t(8 - c.m_held));
            c.mix(load(c.m_buffer));
        }
        c.mix(c.m_total);
        return c.m_h ^ (c.m_h >> 31);
    }

private:
    static quint64 load(const char *p) {
        quint64 w;
        std::memcpy(&w, p, 8);
        return w;
    }
    void mix(quint64 w) {
        m_h = (m_h ^ w) * 0x9E3779B97F4A7C15ull;
        m_h ^= m_h >> 29;
    }

    quint64 m_h = 0x243F6A8885A308D3ull;
    quint64 m_total = 0;
    char m_buffer[8] = {};
    int m_held = 0;
};

// A file mapped for reading; unmapped when the last snapshot using it goes.
struct Mapping {
    const char *data = nullptr;
    size_t size = 0;
    ~Mapping() {
        if (data)
            ::munmap(const_cast<char *>(data), size);
    }
};

NoteIdentity identityOfPath(const QByteArray &path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return {};
    return NoteIdentity::of(info);
}

} // namespace

NoteIdentity NoteIdentity::of(const struct stat &info) {
    return {quint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec, quint64(info.st_ino),
            quint64(info.st_dev)};
}

size_t TextCache::Snapshot::ViewHash::operator()(QByteArrayView v) const noexcept {
    return qHash(v);
}

qsizetype TextCache::Snapshot::find(QByteArrayView path) const {
    if (m_slots.empty())
        return -1;
    for (size_t s = qHash(path) & m_mask;; s = (s + 1) & m_mask) {
        const quint32 slot = m_slots[s];
        if (slot == 0)
            return -1;
        if (m_entries[slot - 1].path == path)
            return qsizetype(slot - 1);
    }
}

void TextCache::Snapshot::index() {
    // At most half the slots taken, so a look-up ends after a few.
    size_t size = 16;
    while (size < m_entries.size() * 2)
        size *= 2;
    m_slots.assign(size, 0);
    m_mask = size - 1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        size_t s = qHash(m_entries[i].path) & m_mask;
        while (m_slots[s] != 0 && m_entries[m_slots[s] - 1].path != m_entries[i].path)
            s = (s + 1) & m_mask;
        if (m_slots[s] == 0)
            m_slots[s] = quint32(i + 1); // a path twice (a damaged file): the first counts
    }
}

TextCache::TextCache(QString filePath) : m_filePath(std::move(filePath)) {}

TextCache::~TextCache() = default;

QString TextCache::fileIn(const QString &programFolder) {
    return programFolder + QStringLiteral(".searchtext");
}

std::shared_ptr<TextCache> TextCache::forProgramFolder() {
    static std::mutex mutex;
    static std::shared_ptr<TextCache> cache;
    const QString path = fileIn(ProgramFolder());
    const std::lock_guard lock(mutex);
    if (!cache || cache->filePath() != path)
        cache = std::make_shared<TextCache>(path);
    return cache;
}

QByteArray TextCache::foldedText(QStringView text) {
    static const TextMatcher folder(QStringLiteral("x"), SearchOptions{});
    thread_local QString folded;
    folder.fold(text, folded);
    return folded.toUtf8();
}

std::shared_ptr<const TextCache::Snapshot> TextCache::snapshot() {
    const std::lock_guard lock(m_mutex);
    const NoteIdentity file = identityOfPath(NativePath(m_filePath));
    if (!m_loaded || !(file == m_fileIdentity)) {
        m_current = load();
        m_loaded = true;
    }
    return m_current;
}

std::shared_ptr<const TextCache::Snapshot> TextCache::load() {
    auto snapshot = std::make_shared<Snapshot>();
    m_fileIdentity = {};
    const int fd = ::open(NativePath(m_filePath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return snapshot;
    struct stat info {};
    const bool isFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                        size_t(info.st_size) >= sizeof(Header);
    void *data = isFile ? ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                        : MAP_FAILED;
    ::close(fd);
    if (data == MAP_FAILED)
        return snapshot;
    m_fileIdentity = NoteIdentity::of(info);
    auto mapping = std::make_shared<Mapping>();
    mapping->data = static_cast<const char *>(data);
    mapping->size = size_t(info.st_size);

    // Everything is checked before it is used: a file cut short, written by another version
    // or damaged gives an empty cache.
    Header header;
    std::memcpy(&header, mapping->data, sizeof header);
    const size_t records = sizeof(Header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion)
        return snapshot;
    const size_t recordBytes = size_t(header.count) * sizeof(Record);
    const size_t paths = records + recordBytes;
    if (header.pathBytes > mapping->size || header.textBytes > mapping->size ||
        paths + header.pathBytes + header.textBytes != mapping->size)
        return snapshot;
    const size_t texts = paths + size_t(header.pathBytes);
    Checksum sum;
    sum.add(mapping->data + records, mapping->size - records);
    if (sum.value() != header.checksum)
        return snapshot;

    snapshot->m_entries.reserve(header.count);
    for (quint32 i = 0; i < header.count; ++i) {
        Record r;
        std::memcpy(&r, mapping->data + records + i * sizeof(Record), sizeof r);
        const bool isText = r.textLength != kNoText;
        const quint64 textLength = isText ? r.textLength : 0;
        if (r.pathOffset > header.pathBytes || r.pathLength > header.pathBytes - r.pathOffset ||
            r.textOffset > header.textBytes || textLength > header.textBytes - r.textOffset) {
            snapshot->m_entries.clear();
            return snapshot;
        }
        snapshot->m_entries.push_back(
            {QByteArrayView(mapping->data + paths + r.pathOffset, qsizetype(r.pathLength)),
             {r.size, r.modifiedNs, r.changedNs, r.inode, r.device},
             QByteArrayView(mapping->data + texts + r.textOffset, qsizetype(textLength)),
             isText});
    }
    ::madvise(const_cast<char *>(mapping->data), mapping->size, MADV_WILLNEED);
    snapshot->m_owners.push_back(std::move(mapping));
    snapshot->index();
    return snapshot;
}

void TextCache::store(const Snapshot &base, QByteArrayView root, const std::vector<char> &seen,
                      std::vector<Update> updates) {
    // Notes gone since `base`, and the notes read anew, by path.
    std::unordered_set<QByteArrayView, Snapshot::ViewHash> gone;
    for (size_t i = 0; i < base.m_entries.size(); ++i) {
        if (i < seen.size() && !seen[i] && base.m_entries[i].path.startsWith(root))
            gone.insert(base.m_entries[i].path);
    }
    if (gone.empty() && updates.empty())
        return;
    auto owned = std::make_shared<std::vector<Update>>(std::move(updates));
    std::unordered_set<QByteArrayView, Snapshot::ViewHash> replaced;
    for (const Update &u : *owned)
        replaced.insert(u.path);

    auto next = std::make_shared<Snapshot>();
    {
        const std::lock_guard lock(m_mutex);
        // Built on the cache as it is now: another search may have stored meanwhile.
        const std::shared_ptr<const Snapshot> current =
            m_current ? m_current : std::make_shared<Snapshot>();
        next->m_owners = current->m_owners;
        next->m_entries.reserve(current->m_entries.size() + owned->size());
        for (const Entry &e : current->m_entries) {
            if (!gone.contains(e.path) && !replaced.contains(e.path))
                next->m_entries.push_back(e);
        }
        for (const Update &u : *owned) {
            next->m_entries.push_back(
                {u.path, u.identity, u.isText ? QByteArrayView(u.text) : QByteArrayView(),
                 u.isText});
        }
        next->m_owners.push_back(owned);
        next->index();
        m_current = next;
        m_loaded = true;
    }
    // Written outside the lock, so a search starting meanwhile is not held up; once the file
    // is complete the cache reads from it instead of keeping the texts in memory.
    if (!write(*next))
        return;
    const std::lock_guard lock(m_mutex);
    if (m_current == next)
        m_current = load();
}

bool TextCache::write(const Snapshot &snapshot) {
    const QString folder = m_filePath.left(m_filePath.lastIndexOf(QLatin1Char('/')) + 1);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    std::vector<Record> records;
    records.reserve(snapshot.m_entries.size());
    for (const Entry &e : snapshot.m_entries) {
        if (e.path.size() > qsizetype(kNoText - 1) || e.text.size() >= qsizetype(kNoText))
            continue; // too long to keep: read from the note each time
        Record r{};
        r.size = e.identity.size;
        r.modifiedNs = e.identity.modifiedNs;
        r.changedNs = e.identity.changedNs;
        r.inode = e.identity.inode;
        r.device = e.identity.device;
        r.pathOffset = header.pathBytes;
        r.pathLength = quint32(e.path.size());
        r.textOffset = header.textBytes;
        r.textLength = e.isText ? quint32(e.text.size()) : kNoText;
        header.pathBytes += quint64(e.path.size());
        header.textBytes += quint64(e.text.size());
        records.push_back(r);
    }
    header.count = quint32(records.size());

    Checksum sum;
    sum.add(reinterpret_cast<const char *>(records.data()), records.size() * sizeof(Record));
    // The same entries in the same order as the records.
    const auto kept = [&](const Entry &e) {
        return e.path.size() <= qsizetype(kNoText - 1) && e.text.size() < qsizetype(kNoText);
    };
    for (const Entry &e : snapshot.m_entries) {
        if (kept(e))
            sum.add(e.path.data(), size_t(e.path.size()));
    }
    for (const Entry &e : snapshot.m_entries) {
        if (kept(e))
            sum.add(e.text.data(), size_t(e.text.size()));
    }
    header.checksum = sum.value();

    AtomicFileStream file(folder);
    if (!file.open())
        return false;
    // Written in large pieces: a write per note would cost more than the texts.
    QByteArray pending;
    constexpr qsizetype kPiece = 1 << 20;
    bool ok = true;
    const auto put = [&](const char *p, qsizetype n) {
        if (!ok)
            return;
        if (pending.size() + n > kPiece) {
            ok = file.write(pending.constData(), pending.size());
            pending.clear();
            if (ok && n > kPiece) {
                ok = file.write(p, n);
                return;
            }
        }
        pending.append(p, n);
    };
    put(reinterpret_cast<const char *>(&header), sizeof header);
    put(reinterpret_cast<const char *>(records.data()), qsizetype(records.size() * sizeof(Record)));
    for (const Entry &e : snapshot.m_entries) {
        if (kept(e))
            put(e.path.data(), e.path.size());
    }
    for (const Entry &e : snapshot.m_entries) {
        if (kept(e))
            put(e.text.data(), e.text.size());
    }
    if (ok && !pending.isEmpty())
        ok = file.write(pending.constData(), pending.size());
    // A cache cut short by a power cut is found by its length or checksum and made again, so
    // it is not forced to the disk.
    if (!ok || !file.commit(m_filePath, true, nullptr, nullptr, false)) {
        file.abandon();
        return false;
    }
    return true;
}
