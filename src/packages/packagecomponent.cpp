#include "packages/packagecomponent.h"

#include "packages/deflateahead.h"
#include "packages/entrynames.h"
#include "packages/zipoutput.h"
#include "packages/zipreader.h"
#include "platform/atomicfile.h"
#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "platform/readfully.h"
#include "platform/systemerror.h"
#include "store/documentio.h"
#include "store/paths.h"

#include <zip.h>

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// An entry that inflates past this size with a ratio over kBombRatio is taken for a ZIP bomb.
constexpr qint64 kBombSize = 100LL * 1024 * 1024;
constexpr qint64 kBombRatio = 1000;
constexpr qsizetype kChunk = 256 * 1024;
// The deflate level of Info-ZIP's zip and of most archivers: libzip's own default, the
// slowest level, takes about three times as long for a few percent.
constexpr int kDeflateLevel = 6;
// Entries up to this size are unpacked in memory and written by writer threads; larger ones
// stream to their file.
constexpr qint64 kHeldEntry = 8LL * 1024 * 1024;

// A reason a person can act on for the libzip errors a damaged or foreign file gives.
QString zipErrorText(zip_error_t *error) {
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("это не ZIP-архив");
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
        return QStringLiteral("архив поврежден или обрезан");
    case ZIP_ER_CRC:
        return QStringLiteral("данные повреждены (неверная контрольная сумма)");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("неизвестный способ сжатия");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("элемент зашифрован");
    case ZIP_ER_CANCELLED:
        return QStringLiteral("прервано");
    default:
        // A refusal of the system (a full disk, a missing permission) in the system's words.
        if (zip_error_system_type(error) == ZIP_ET_SYS)
            return SystemErrorText(zip_error_code_system(error));
        return QString::fromLocal8Bit(zip_error_strerror(error));
    }
}

QByteArray withoutTrailingSlash(QByteArray path) {
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// True when the two files hold the same bytes; a file that cannot be read is not the same.
bool sameContent(const QByteArray &a, const QByteArray &b) {
    const int fa = ::open(a.constData(), O_RDONLY | O_CLOEXEC);
    const int fb = ::open(b.constData(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    struct stat sa {
    }, sb{};
    if (same)
        same = ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_size == sb.st_size;
    QByteArray bufferA(kChunk, Qt::Uninitialized), bufferB(kChunk, Qt::Uninitialized);
    while (same) {
        qsizetype gotA = 0, gotB = 0;
        if (!ReadFully(fa, bufferA.data(), kChunk, &gotA) ||
            !ReadFully(fb, bufferB.data(), kChunk, &gotB) || gotA != gotB ||
            std::memcmp(bufferA.constData(), bufferB.constData(), size_t(gotA)) != 0) {
            same = false;
            break;
        }
        if (gotA == 0)
            break;
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

// libzip turns every entry's time into a DOS time with localtime(), and glibc looks at
// /etc/localtime again on each call while TZ is unset: a stat per entry. TZ naming that same file
// keeps the local time as it was and lets glibc read it once. Qt reads ":/etc/localtime" as the
// system's zone too.
void readLocalTimeOnce() {
    static const bool done = [] {
        if (!qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
        ::tzset();
        return true;
    }();
    Q_UNUSED(done);
}

constexpr char kBuildingPrefix[] = ".quillo-package-";

// Removes packages an earlier export was building when it was killed: their lock is free
// and they have not been written to for a minute.
void removeAbandonedPackages(const QByteArray &folder) {
    const time_t now = ::time(nullptr);
    ListFolder(folder, {HiddenNames::List, Links::AsLinks}, [now](const FolderEntry &entry) {
        const char *name = entry.nameBytes();
        if (std::strncmp(name, kBuildingPrefix, sizeof kBuildingPrefix - 1) != 0)
            return true;
        const int fd =
            ::openat(entry.folder(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return true;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime > 60 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(entry.folder(), name, 0);
        ::close(fd);
        return true;
    });
}

} // namespace

// The kind of file a Unix packer recorded for an entry (S_IFREG, S_IFDIR, S_IFLNK...); 0 when
// the entry tells none.
mode_t storedType(const ZipReader::Entry &stored) {
    return stored.system == ZIP_OPSYS_UNIX ? mode_t(stored.externalAttributes >> 16) & S_IFMT : 0;
}

// One file or folder of the item being packed.
struct PackageComponent::PackItem {
    QByteArray diskPath;
    QString entryName; // "/"-separated, folders ending with "/"
    bool folder = false;
    qint64 size = 0;
    time_t mtime = 0;
    mode_t mode = 0;
};

// The packing's progress as libzip reports it while it writes, turned into the signals.
struct PackProgress {
    PackageComponent *component;
    const QList<PackageComponent::PackItem> *items;
    int lastPercent = -1;
    qsizetype lastItem = -1;
    bool cancel = false;

    static void report(zip_t *, double progress, void *state) {
        auto *self = static_cast<PackProgress *>(state);
        const qsizetype count = self->items->size();
        // libzip writes the entries in order and gives each an equal share.
        const qsizetype item =
            std::clamp<qsizetype>(qsizetype(progress * double(count)), 0, count - 1);
        if (item != self->lastItem && count > 0) {
            self->lastItem = item;
            emit self->component->FileSaving(QStringLiteral("Упаковывается:\n") +
                                             self->items->at(item).entryName);
        }
        const int percent = std::clamp(int(progress * 100.0), 0, 100);
        if (percent != self->lastPercent) {
            self->lastPercent = percent;
            emit self->component->PercentSaved(percent, &self->cancel);
        }
    }
    static int cancelled(zip_t *, void *state) {
        return static_cast<PackProgress *>(state)->cancel;
    }
};

PackageComponent::PackageComponent(QObject *parent)
    : QObject(parent), m_temporaryFolder(ProgramFolder() + QStringLiteral("QPK/")),
      m_clock([] { return QDateTime::currentDateTime(); }) {}

PackageComponent::~PackageComponent() {
    Reset();
}

qint64 PackageComponent::PackedSize() const {
    return m_builtSize;
}

qint64 PackageComponent::EntrySize(const QString &entry, qsizetype position) const {
    const std::optional<std::size_t> found = findEntry(entry, position);
    if (!m_reader.isOpen() || !found)
        return 0;
    return qint64(m_reader.entries()[*found].size);
}

std::optional<std::size_t> PackageComponent::findEntry(const QString &entry,
                                                       qsizetype position) const {
    const QHash<QString, std::size_t> &index = entryIndex();
    if (position >= 0 && position < m_names.size() && m_names.at(position) == entry)
        return std::size_t(position);
    const auto found = index.constFind(entry);
    if (found == index.constEnd())
        return std::nullopt;
    return *found;
}

void PackageComponent::Reset() {
    dropBuilt();
    m_builtSize = 0;
    dropOpened();
}

void PackageComponent::dropBuilt() {
    m_built.reset();
}

void PackageComponent::dropOpened() {
    m_reader.close();
    m_openedPath.clear();
    m_entries.clear();
    m_nextSame.clear();
    m_names.clear();
    m_checkedFolders.clear();
    m_lastFolderName.clear();
    m_spaceLeft = 0;
    m_spaceCheckedFor.clear();
}

QString PackageComponent::FormatSize(qint64 size) {
    return ByteCountText(size);
}

bool PackageComponent::FileExists(const QString &path) {
    return TypeOfPath(path) == PathType::File;
}

bool PackageComponent::PackFolder(const QString &item) {
    readLocalTimeOnce();
    dropBuilt();
    m_builtSize = 0;
    m_error.clear();
    m_skipped.clear();

    const QByteArray itemPath = withoutTrailingSlash(NativePath(item));
    struct stat itemInfo {};
    if (::stat(itemPath.constData(), &itemInfo) != 0) {
        m_error = SystemErrorText(errno);
        return false;
    }

    // The package is built by the atomic writer in the folder it is saved to (an unnamed file
    // where the file system has them); that file is never packed, even when it lies inside
    // the item. Builds an earlier version left when it was killed go first.
    const QByteArray temporaryFolder = withoutTrailingSlash(NativePath(m_temporaryFolder));
    removeAbandonedPackages(temporaryFolder);
    m_built = std::make_unique<AtomicFileStream>(PathFromNative(temporaryFolder));
    struct stat temporaryInfo {};
    if (!m_built->open(&m_error)) {
        dropBuilt();
        return false;
    }
    if (::stat(NativePath(m_built->temporaryPath()).constData(), &temporaryInfo) != 0) {
        m_error = SystemErrorText(errno);
        dropBuilt();
        return false;
    }

    emit FileSaving(QStringLiteral("Поиск файлов:\n") + ShownPath(PathFromNative(itemPath)));

    // Entry names start with the item's own name: its parent folder is the packages' root.
    const qsizetype slash = itemPath.lastIndexOf('/');
    const QByteArray rootName = itemPath.mid(slash + 1);
    QList<PackItem> items;
    const auto skip = [this](const QByteArray &path, const QString &reason) {
        m_skipped.append(ShownPath(DisplayPath(PathFromNative(path))) + QStringLiteral(" (") +
                         reason + QLatin1Char(')'));
    };
    const auto isTemporary = [&](const struct stat &info) {
        return info.st_dev == temporaryInfo.st_dev && info.st_ino == temporaryInfo.st_ino;
    };

    if (S_ISDIR(itemInfo.st_mode)) {
        // Folders are walked depth first, their names in byte order, so a package lists a
        // folder before what it holds.
        struct Pending {
            QByteArray path;
            QByteArray relative;
            mode_t mode;
        };
        QList<Pending> stack{{itemPath, rootName, itemInfo.st_mode}};
        while (!stack.isEmpty()) {
            const Pending folder = stack.takeLast();
            items.append({folder.path, ShownPath(PathFromNative(folder.relative)) + '/', true, 0, 0,
                          folder.mode});
            // Every name, hidden ones too; each looked at relative to the open folder (the
            // path is not walked again per file), a link as what it leads to.
            struct Listed {
                QByteArray name;
                struct stat info;
                int error;
                bool link;
            };
            std::vector<Listed> listed;
            const bool opened = ListFolder(
                folder.path, {HiddenNames::List, Links::AsLinks}, [&](const FolderEntry &entry) {
                    Listed &l =
                        listed.emplace_back(Listed{QByteArray(entry.nameBytes()), {}, 0, false});
                    if (::fstatat(entry.folder(), entry.nameBytes(), &l.info,
                                  AT_SYMLINK_NOFOLLOW) != 0) {
                        l.error = errno;
                        return true;
                    }
                    l.link = S_ISLNK(l.info.st_mode);
                    if (l.link && ::fstatat(entry.folder(), entry.nameBytes(), &l.info, 0) != 0)
                        l.error = errno;
                    return true;
                });
            if (!opened) {
                skip(folder.path, SystemErrorText(errno));
                continue;
            }
            std::sort(listed.begin(), listed.end(),
                      [](const Listed &a, const Listed &b) { return a.name < b.name; });
            QList<Pending> subfolders;
            for (const Listed &l : listed) {
                const QByteArray &name = l.name;
                const QByteArray path = folder.path + '/' + name;
                if (l.error != 0) {
                    skip(path, SystemErrorText(l.error));
                    continue;
                }
                // A link to a folder could lead back up the tree: it is not followed.
                const bool link = l.link;
                const struct stat &info = l.info;
                if (isTemporary(info))
                    continue;
                const QByteArray relative = folder.relative + '/' + name;
                if (S_ISDIR(info.st_mode)) {
                    if (link)
                        skip(path, QStringLiteral("ссылка на папку"));
                    else
                        subfolders.append({path, relative, info.st_mode});
                } else if (S_ISREG(info.st_mode)) {
                    items.append({path, ShownPath(PathFromNative(relative)), false,
                                  qint64(info.st_size), info.st_mtime, info.st_mode});
                } else {
                    skip(path, QStringLiteral("не файл"));
                }
            }
            // Pushed in reverse so they come off the stack in name order.
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
                stack.append(*it);
        }
    } else if (S_ISREG(itemInfo.st_mode)) {
        items.append({itemPath, ShownPath(PathFromNative(rootName)), false,
                      qint64(itemInfo.st_size), itemInfo.st_mtime, itemInfo.st_mode});
    } else {
        m_error = QStringLiteral("не файл и не папка");
        dropBuilt();
        return false;
    }

    // A file that cannot be read while libzip writes fails the whole write; it is then left
    // out and the package written again.
    for (;;) {
        if (packOnce(items, m_built->temporaryPath()))
            break;
        if (m_error.isEmpty()) {
            QList<PackItem> readable;
            for (const PackItem &it : std::as_const(items)) {
                const auto unreadable = m_unreadable.constFind(it.diskPath);
                if (unreadable != m_unreadable.constEnd()) {
                    skip(it.diskPath, SystemErrorText(*unreadable));
                    continue;
                }
                const int test =
                    it.folder ? 0 : ::open(it.diskPath.constData(), O_RDONLY | O_CLOEXEC);
                if (test < 0) {
                    skip(it.diskPath, SystemErrorText(errno));
                    continue;
                }
                if (!it.folder)
                    ::close(test);
                readable.append(it);
            }
            if (readable.size() < items.size() && !readable.isEmpty()) {
                items = readable;
                continue;
            }
            m_error = QStringLiteral("не удалось прочитать файлы");
        }
        dropBuilt();
        return false;
    }

    // The package is on the disk before it may replace an older one; a full disk may
    // only show here.
    if (!m_built->sync(&m_error)) {
        dropBuilt();
        return false;
    }
    struct stat builtInfo {};
    if (::stat(NativePath(m_built->temporaryPath()).constData(), &builtInfo) != 0) {
        m_error = SystemErrorText(errno);
        dropBuilt();
        return false;
    }
    m_builtSize = qint64(builtInfo.st_size);
    return true;
}

// Writes the items into `path`. False with an empty errorString() when a file could not be
// read (the caller leaves it out and tries again); false with a reason for anything else.
bool PackageComponent::packOnce(const QList<PackItem> &items, const QString &path) {
    m_error.clear();
    zip_error_t openError;
    zip_error_init(&openError);
    zip_source_t *target = BufferedArchiveTarget(NativePath(path), &openError);
    zip_t *archive =
        target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
    if (!archive) {
        if (target)
            zip_source_free(target);
        m_error = zipErrorText(&openError);
        zip_error_fini(&openError);
        return false;
    }
    zip_error_fini(&openError);
    // Files that fit in memory are read and deflated ahead on worker threads; larger ones
    // are streamed by libzip itself.
    std::vector<DeflateAhead::File> held;
    std::vector<qsizetype> heldItems;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PackItem &it = items.at(i);
        if (!it.folder && it.size <= DeflateAhead::kLargestHeld) {
            held.push_back({it.diskPath, it.size, it.mtime, it.mode});
            heldItems.push_back(i);
        }
    }
    m_ahead = std::make_unique<DeflateAhead>(std::move(held), kDeflateLevel);
    std::size_t nextHeld = 0;
    QList<PackItem> added;
    added.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PackItem &it = items.at(i);
        const QByteArray name = it.entryName.toUtf8();
        zip_int64_t index;
        if (it.folder) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
            // The folder's own permissions (libzip would give every folder 0777), and no
            // special bits: an unpacked folder never allows more than the packed one did.
            // 0x10 is the directory attribute of DOS and Windows readers.
            if (index >= 0)
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 (zip_uint32_t(S_IFDIR | (it.mode & 0777)) << 16) |
                                                     0x10);
        } else {
            zip_error_t error;
            zip_error_init(&error);
            const bool isHeld = nextHeld < heldItems.size() && heldItems[nextHeld] == i;
            zip_source_t *source =
                isHeld ? m_ahead->source(archive, nextHeld++)
                       : zip_source_file_create(it.diskPath.constData(), 0, -1, &error);
            if (!source) {
                m_skipped.append(
                    ShownPath(DisplayPath(PathFromNative(it.diskPath))) + QStringLiteral(" (") +
                    zipErrorText(isHeld ? zip_get_error(archive) : &error) + QLatin1Char(')'));
                zip_error_fini(&error);
                continue;
            }
            zip_error_fini(&error);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
            else if (!isHeld)
                zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                         kDeflateLevel);
        }
        // Two names on disk that show alike (one in UTF-8, one in an old code page) would
        // be one entry: the second is named instead of lost silently.
        if (index < 0) {
            m_skipped.append(ShownPath(DisplayPath(PathFromNative(it.diskPath))) +
                             QStringLiteral(" (") + zipErrorText(zip_get_error(archive)) +
                             QLatin1Char(')'));
            zip_error_clear(archive);
            continue;
        }
        added.append(it);
    }
    if (added.isEmpty()) {
        zip_discard(archive);
        m_error = QStringLiteral("нечего упаковать");
        return false;
    }

    PackProgress progress{this, &added};
    zip_register_progress_callback_with_state(archive, 0.001, &PackProgress::report, nullptr,
                                              &progress);
    zip_register_cancel_callback_with_state(archive, &PackProgress::cancelled, nullptr, &progress);
    m_ahead->start();
    const bool written = zip_close(archive) == 0;
    if (!written) {
        zip_error_t *error = zip_get_error(archive);
        const int zipCode = zip_error_code_zip(error);
        if (!progress.cancel && (zipCode == ZIP_ER_OPEN || zipCode == ZIP_ER_READ))
            m_error.clear();
        else
            m_error = zipErrorText(error);
        zip_discard(archive);
    }
    // The sources are gone with the archive: the workers can stop.
    m_unreadable.clear();
    for (const auto &[index, code] : m_ahead->failedFiles())
        m_unreadable.insert(items.at(heldItems[index]).diskPath, code);
    m_ahead.reset();
    return written;
}

bool PackageComponent::SavePackage(const QString &path, bool replace) {
    m_error.clear();
    if (!m_built) {
        m_error = QStringLiteral("пакет не создан");
        return false;
    }
    emit FileSaving(QStringLiteral("Сохраняется:\n") + ShownPath(path));
    const QByteArray to = NativePath(path);
    if (TypeOfPath(path) == PathType::Folder) {
        m_error = SystemErrorText(EISDIR);
        return false;
    }
    bool taken = false;
    if (!m_built->commit(path, replace, &m_error, &taken)) {
        if (taken) {
            m_error = QStringLiteral("файл уже существует");
            return false;
        }
        if (errno != EXDEV)
            return false;
        m_error.clear();
        const QByteArray from = NativePath(m_built->temporaryPath());
        // Another file system: copied, complete, then named.
        const qsizetype slash = to.lastIndexOf('/');
        AtomicFileStream copy(PathFromNative(slash < 0 ? QByteArray(".") : to.left(slash)));
        const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        bool copied = in >= 0 && copy.open(&m_error);
        QByteArray buffer(kChunk, Qt::Uninitialized);
        while (copied) {
            qsizetype got = 0;
            if (!ReadFully(in, buffer.data(), kChunk, &got)) {
                m_error = SystemErrorText(errno);
                copied = false;
            } else if (got == 0) {
                break;
            } else {
                copied = copy.write(buffer.constData(), got, &m_error);
            }
        }
        if (in >= 0)
            ::close(in);
        else
            m_error = SystemErrorText(errno);
        bool exists = false;
        if (!copied || !copy.commit(path, replace, &m_error, &exists)) {
            if (exists)
                m_error = QStringLiteral("файл уже существует");
            return false;
        }
    }
    dropBuilt();
    bool cancel = false;
    emit PercentSaved(100, &cancel);
    return true;
}

QStringList PackageComponent::ListEntries(const QString &package) {
    dropOpened();
    m_error.clear();
    if (!m_reader.open(NativePath(package), &m_error))
        return {QString()};
    m_openedPath = package;
    const std::vector<ZipReader::Entry> &entries = m_reader.entries();
    std::vector<QByteArrayView> raw;
    raw.reserve(entries.size());
    for (const ZipReader::Entry &entry : entries)
        raw.emplace_back(entry.name);
    QStringList names = DecodeEntryNames(raw);
    m_names = names;
    if (names.isEmpty())
        names.append(QString());
    return names;
}

bool PackageComponent::IsListed(const QString &package) const {
    return m_openedPath == package && m_reader.isStill(NativePath(package));
}

PackageComponent::Extracted PackageComponent::refuse(const QString &reason) {
    m_error = reason;
    return Extracted::Refused;
}

PackageComponent::Extracted PackageComponent::fail(const QString &reason) {
    m_error = reason;
    return Extracted::Failed;
}

PackageComponent::Extracted PackageComponent::ExtractEntry(const QString &destination,
                                                           const QString &entry, int) {
    m_error.clear();
    m_lastWritten.clear();
    FileEntry file;
    if (const std::optional<Extracted> outcome =
            prepare(destination, entry, findEntry(entry), &file))
        return *outcome;
    if (const std::optional<Extracted> refused = checkRoom(*file.stored, file.folder))
        return *refused;
    return streamFile(file);
}

PackageComponent::Extracted PackageComponent::streamFile(const FileEntry &file) {
    AtomicFileStream out(file.folder);
    QString error;
    if (!out.open(&error))
        return fail(error);
    QString writeError;
    if (!m_reader.read(
            *file.stored,
            [&](const char *data, qsizetype length) {
                return out.write(data, length, &writeError);
            },
            &error))
        return fail(writeError.isEmpty() ? error : writeError);
    return nameNewFile(out, file.folder, file.name, m_clock(), m_nameMax, &m_error, &m_lastWritten);
}

void PackageComponent::ExtractEntries(const QString &destination, const QStringList &entries,
                                      const std::function<void(qsizetype, Extracted)> &done,
                                      const QList<qsizetype> &positions) {
    // One entry's outcome, reported in the order given once it is finished.
    struct Outcome {
        qsizetype index = 0;
        Extracted result = Extracted::Failed;
        QString error;
        QString written;
        qint64 bytes = 0;
        bool finished = false;
    };
    // A small file for a writer thread.
    struct Job {
        Outcome *outcome;
        QByteArray data;
        QString folder;
        QString name;
        qsizetype nameMax;
    };
    constexpr qint64 kBytesInFlight = 32LL * 1024 * 1024;
    constexpr std::size_t kEntriesInFlight = 1024;
    std::mutex mutex;
    std::condition_variable jobsReady, outcomeReady;
    std::deque<Outcome> pending; // in the order given; a deque keeps their places
    std::deque<Job> jobs;
    qint64 bytesInFlight = 0;
    bool noMoreJobs = false;
    int writersWaiting = 0;
    const Outcome *awaited = nullptr; // the outcome this thread sleeps on
    bool stopped = false;

    // Folders and free space are looked at afresh for each import.
    m_checkedFolders.clear();
    m_lastFolderName.clear();
    m_spaceCheckedFor.clear();
    const QDateTime when = m_clock();
    // For each name listed more than once and given here: the entry it stood for last.
    QHash<std::size_t, std::size_t> taken;

    const auto write = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            if (jobs.empty() && !noMoreJobs) {
                ++writersWaiting;
                jobsReady.wait(lock, [&] { return !jobs.empty() || noMoreJobs; });
                --writersWaiting;
            }
            if (jobs.empty())
                return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            Outcome &outcome = *job.outcome;
            QString error, written;
            Extracted result = Extracted::Failed;
            AtomicFileStream out(job.folder);
            if (out.open(&error) && out.write(job.data.constData(), job.data.size(), &error))
                result =
                    nameNewFile(out, job.folder, job.name, when, job.nameMax, &error, &written);
            job.data = QByteArray();
            lock.lock();
            outcome.result = result;
            outcome.error = std::move(error);
            outcome.written = std::move(written);
            outcome.finished = true;
            if (awaited == &outcome)
                outcomeReady.notify_one();
        }
    };
    std::vector<std::thread> writers;
    const int writerCount = std::clamp(QThread::idealThreadCount(), 1, 4);

    // Reports what has finished, in order; with `all`, waits for everything first.
    const auto report = [&](bool all) {
        while (!pending.empty()) {
            Outcome &front = pending.front();
            {
                std::unique_lock lock(mutex);
                const bool mustWait =
                    all || pending.size() >= kEntriesInFlight || bytesInFlight >= kBytesInFlight;
                if (!front.finished && !mustWait)
                    return;
                if (!front.finished) {
                    awaited = &front;
                    outcomeReady.wait(lock, [&] { return front.finished; });
                    awaited = nullptr;
                }
                bytesInFlight -= front.bytes;
            }
            m_error = front.error;
            m_lastWritten = front.written;
            const qsizetype index = front.index;
            const Extracted result = front.result;
            pending.pop_front();
            stopped = stopped || result == Extracted::Failed;
            done(index, result);
        }
    };
    const auto finish = [&](qsizetype index, Extracted result) {
        pending.push_back({index, result, m_error, m_lastWritten, 0, true});
        stopped = stopped || result == Extracted::Failed;
    };

    for (qsizetype i = 0; i < entries.size() && !stopped; ++i) {
        m_error.clear();
        m_lastWritten.clear();
        const QString &entry = entries.at(i);
        std::optional<std::size_t> stored = findEntry(entry, positions.value(i, -1));
        // Without repeated names an entry is the first of its name.
        const std::optional<std::size_t> first = m_nextSame.isEmpty() ? stored : findEntry(entry);
        if (first && stored == first && m_nextSame.contains(*first)) {
            // A name given again stands for the next entry of that name.
            const auto last = taken.find(*first);
            if (last == taken.end())
                taken.insert(*first, *first);
            else
                stored = *last = m_nextSame.value(*last, *last);
        }
        if (stored != first) {
            // A later entry of a repeated name is written after the first: when the content
            // differs, it goes beside it, never in its place.
            report(true);
            if (stopped)
                break;
        }
        FileEntry file;
        if (const std::optional<Extracted> outcome = prepare(destination, entry, stored, &file)) {
            finish(i, *outcome);
        } else if (const std::optional<Extracted> refused = checkRoom(*file.stored, file.folder)) {
            finish(i, *refused);
        } else if (file.stored->size > quint64(kHeldEntry)) {
            // A large entry streams to its file here, after everything before it.
            report(true);
            if (stopped)
                break;
            finish(i, streamFile(file));
        } else {
            // A small one is read here and written by a writer thread while the next
            // entries are read.
            QByteArray data;
            data.reserve(qsizetype(file.stored->size));
            QString error;
            if (!m_reader.read(
                    *file.stored,
                    [&](const char *bytes, qsizetype length) {
                        data.append(bytes, length);
                        return true;
                    },
                    &error)) {
                m_error = error;
                finish(i, Extracted::Failed);
            } else {
                if (writers.empty())
                    for (int w = 0; w < writerCount; ++w)
                        writers.emplace_back(write);
                pending.push_back({i, Extracted::Failed, {}, {}, data.size(), false});
                std::lock_guard lock(mutex);
                bytesInFlight += data.size();
                jobs.push_back({&pending.back(), std::move(data), std::move(file.folder),
                                std::move(file.name), m_nameMax});
                if (writersWaiting > 0)
                    jobsReady.notify_one();
            }
        }
        report(false);
    }
    // Entries already handed to the writers are written even after a failure: they are
    // reported too, so what was written is counted.
    report(true);
    {
        std::lock_guard lock(mutex);
        noMoreJobs = true;
    }
    jobsReady.notify_all();
    for (std::thread &writer : writers)
        writer.join();
}

std::optional<PackageComponent::Extracted>
PackageComponent::prepare(const QString &destination, const QString &entry,
                          std::optional<std::size_t> storedAt, FileEntry *file) {
    if (!m_reader.isOpen())
        return fail(QStringLiteral("пакет не открыт"));
    if (!storedAt)
        return refuse(QStringLiteral("нет в пакете"));
    const ZipReader::Entry &stored = m_reader.entries()[*storedAt];

    // Entries of one folder come together: a file in the folder of the entry before takes
    // that folder as it was checked and made. (A name that may not fit the disk is looked
    // at below: a character takes at most three bytes, an undecoded byte one.)
    const qsizetype slash = entry.lastIndexOf(QLatin1Char('/'));
    const qsizetype nameLength = entry.size() - slash - 1;
    if (slash > 0 && slash + 1 == m_lastFolderName.size() &&
        destination == m_lastFolderDestination && nameLength * 3 <= m_nameMax &&
        m_lastFolderBytes + 1 + nameLength * 3 < PATH_MAX &&
        QStringView(entry).left(slash + 1) == m_lastFolderName &&
        IsPlainEntryPart(QStringView(entry).mid(slash + 1)) &&
        (storedType(stored) == 0 || storedType(stored) == S_IFREG)) {
        m_destination = destination;
        file->stored = &stored;
        file->folder = m_lastFolderPath;
        file->name = entry.mid(slash + 1);
        return std::nullopt;
    }

    QStringList parts;
    bool folder = false;
    const EntryNameProblem problem = CheckEntryName(entry, &parts, &folder);
    if (problem != EntryNameProblem::None)
        return refuse(EntryProblemText(problem));

    // Links and device files are never made: a link could point the next entry anywhere.
    const mode_t type = storedType(stored);
    if (type == S_IFLNK)
        return refuse(QStringLiteral("символическая ссылка"));
    if (type == S_IFDIR)
        folder = true;
    else if (type != 0 && type != S_IFREG)
        return refuse(QStringLiteral("не файл"));

    QByteArray path = withoutTrailingSlash(NativePath(destination));
    if (!m_checkedFolders.contains(path)) {
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()), made);
        if (made)
            return fail(SystemErrorText(made.value()));
        m_checkedFolders.insert(path);
        const long nameMax = ::pathconf(path.constData(), _PC_NAME_MAX);
        m_nameMax = nameMax > 0 ? qsizetype(nameMax) : NAME_MAX;
    }
    // A name longer than the disk takes is refused before anything of it is made.
    QList<QByteArray> names;
    names.reserve(parts.size());
    qsizetype pathBytes = path.size();
    for (const QString &part : std::as_const(parts)) {
        names.append(NativePath(part));
        pathBytes += 1 + names.last().size();
        if (names.last().size() > m_nameMax)
            return refuse(QStringLiteral("слишком длинное имя (больше %1 байт)").arg(m_nameMax));
    }
    if (pathBytes >= PATH_MAX)
        return refuse(QStringLiteral("слишком длинный путь (больше %1 байт)").arg(PATH_MAX - 1));
    const qsizetype folders = folder ? parts.size() : parts.size() - 1;
    bool madeAny = false;
    for (qsizetype i = 0; i < folders; ++i) {
        path += '/' + names.at(i);
        // Entries of one folder come together: each folder is looked at once per package.
        if (m_checkedFolders.contains(path))
            continue;
        struct stat info {};
        if (::lstat(path.constData(), &info) == 0) {
            if (S_ISLNK(info.st_mode))
                return refuse(QStringLiteral("путь проходит через ссылку"));
            if (!S_ISDIR(info.st_mode))
                return refuse(QStringLiteral("на месте папки есть файл"));
            m_checkedFolders.insert(path);
            continue;
        }
        if (::mkdir(path.constData(), 0777) != 0) {
            // A disk with shorter names than it says refuses the one entry too.
            if (errno == ENAMETOOLONG)
                return refuse(QStringLiteral("слишком длинное имя для этого диска"));
            return fail(SystemErrorText(errno));
        }
        madeAny = true;
        m_checkedFolders.insert(path);
    }
    if (folder) {
        m_lastWritten = PathFromNative(path) + QLatin1Char('/');
        return madeAny ? Extracted::Written : Extracted::Unchanged;
    }
    m_destination = destination;
    file->stored = &stored;
    file->folder = PathFromNative(path);
    file->name = parts.last();
    if (slash > 0 && !entry.contains(QLatin1Char('\\'))) {
        m_lastFolderName = entry.left(slash + 1);
        m_lastFolderPath = file->folder;
        m_lastFolderBytes = path.size();
        m_lastFolderDestination = destination;
    }
    return std::nullopt;
}

std::optional<PackageComponent::Extracted>
PackageComponent::checkRoom(const ZipReader::Entry &stored, const QString &folder) {
    const qint64 size = qint64(std::min<quint64>(stored.size, quint64(LLONG_MAX)));
    const qint64 packed = qint64(std::min<quint64>(stored.compressedSize, quint64(LLONG_MAX)));
    if (size > kBombSize && (packed == 0 || size / packed > kBombRatio))
        return refuse(QStringLiteral("сжат в %1 раз: похоже на ZIP-бомбу")
                          .arg(packed ? size / packed : size));
    if (size >= m_spaceLeft || m_spaceCheckedFor != m_destination) {
        // Asked again only when an entry may not fit what was free at the last look.
        struct statvfs space {};
        if (::statvfs(NativePath(folder).constData(), &space) == 0) {
            m_spaceLeft = qint64(space.f_bavail) * qint64(space.f_frsize);
            m_spaceCheckedFor = m_destination;
        }
        if (size >= m_spaceLeft)
            return refuse(
                QStringLiteral("не хватает места на диске (нужно %1)").arg(FormatSize(size)));
    }
    // What the entry will take, counted off until the next look (a block at the least).
    m_spaceLeft -= qMax<qint64>(size, 4096);
    return std::nullopt;
}

PackageComponent::Extracted PackageComponent::nameNewFile(AtomicFileStream &out,
                                                          const QString &folder,
                                                          const QString &name,
                                                          const QDateTime &when, qsizetype nameMax,
                                                          QString *error, QString *written) {
    const QString target = folder + QLatin1Char('/') + name;
    bool exists = false;
    if (out.commit(target, false, error, &exists, false)) {
        *written = target;
        return Extracted::Written;
    }
    if (!exists)
        return Extracted::Failed;
    error->clear();
    struct stat there {};
    if (::lstat(NativePath(target).constData(), &there) == 0 && S_ISREG(there.st_mode) &&
        sameContent(NativePath(out.temporaryPath()), NativePath(target))) {
        out.abandon();
        *written = target;
        return Extracted::Unchanged;
    }
    // The user's file stays as it is; the imported one goes beside it.
    for (int number = 1; number < 1000; ++number) {
        const QString besidePath =
            folder + QLatin1Char('/') + ImportedCopyName(name, when, number, nameMax);
        if (out.commit(besidePath, false, error, &exists, false)) {
            error->clear();
            *written = besidePath;
            return Extracted::KeptBeside;
        }
        if (!exists)
            return Extracted::Failed;
    }
    *error = SystemErrorText(EEXIST);
    return Extracted::Failed;
}

const QHash<QString, std::size_t> &PackageComponent::entryIndex() const {
    // Built at the first look-up: a listing alone does not need it.
    if (m_entries.isEmpty() && !m_names.isEmpty()) {
        m_entries.reserve(m_names.size());
        QHash<QString, std::size_t> lastOfName; // for names met more than once
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            const QString &name = m_names.at(i);
            const auto first = m_entries.constFind(name);
            if (first == m_entries.constEnd()) {
                m_entries.insert(name, std::size_t(i));
                continue;
            }
            auto last = lastOfName.find(name);
            if (last == lastOfName.end())
                last = lastOfName.insert(name, *first);
            m_nextSame.insert(*last, std::size_t(i));
            *last = std::size_t(i);
        }
    }
    return m_entries;
}
