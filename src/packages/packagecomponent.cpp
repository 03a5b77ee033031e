#include "packages/packagecomponent.h"

#include "packages/entrynames.h"
#include "platform/atomicfile.h"
#include "platform/nativepath.h"
#include "store/documentio.h"
#include "store/paths.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// An entry that inflates past this size with a ratio over kBombRatio is taken for a ZIP bomb.
constexpr qint64 kBombSize = 100LL * 1024 * 1024;
constexpr qint64 kBombRatio = 1000;
constexpr qsizetype kChunk = 256 * 1024;

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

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
        return QString::fromLocal8Bit(zip_error_strerror(error));
    }
}

QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = zipErrorText(&error);
    zip_error_fini(&error);
    return text;
}

QByteArray withoutTrailingSlash(QByteArray path) {
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

bool readAll(int fd, char *buffer, qsizetype size, qsizetype *got) {
    *got = 0;
    while (*got < size) {
        const ssize_t n = ::read(fd, buffer + *got, size_t(size - *got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        *got += n;
    }
    return true;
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
        if (!readAll(fa, bufferA.data(), kChunk, &gotA) ||
            !readAll(fb, bufferB.data(), kChunk, &gotB) || gotA != gotB ||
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

void syncFile(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void syncFolderOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
    syncFile(folder);
}

// libzip turns every entry's DOS time into a time_t with mktime(), and glibc's mktime looks
// at /etc/localtime again on each call while TZ is unset: a stat per entry, most of the time
// of listing a large package. TZ naming that same file keeps the local time as it was and
// lets glibc read it once. Qt reads ":/etc/localtime" as the system's zone too.
void readLocalTimeOnce() {
    static const bool done = [] {
        if (!qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
        ::tzset();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

// One file or folder of the item being packed.
struct PackageComponent::PackItem {
    QByteArray diskPath;
    QString entryName; // "/"-separated, folders ending with "/"
    bool folder = false;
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

qint64 PackageComponent::EntrySize(const QString &entry) const {
    const auto found = m_entries.constFind(entry);
    if (!m_opened || found == m_entries.constEnd())
        return 0;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_opened, *found, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    return qint64(stat.size);
}

void PackageComponent::Reset() {
    dropBuilt();
    m_builtSize = 0;
    dropOpened();
}

void PackageComponent::dropBuilt() {
    if (!m_built.isEmpty())
        ::unlink(NativePath(m_built).constData());
    m_built.clear();
}

void PackageComponent::dropOpened() {
    if (m_opened)
        zip_discard(m_opened);
    m_opened = nullptr;
    m_openedPath.clear();
    m_entries.clear();
    m_checkedFolders.clear();
    m_spaceLeft = 0;
    m_spaceCheckedFor.clear();
}

QString PackageComponent::FormatSize(qint64 size) {
    return FormatByteSize(size);
}

bool PackageComponent::FileExists(const QString &path) {
    return TypeOfPath(path) == PathType::File;
}

bool PackageComponent::PackFolder(const QString &item) {
    dropBuilt();
    m_builtSize = 0;
    m_error.clear();
    m_skipped.clear();

    const QByteArray itemPath = withoutTrailingSlash(NativePath(item));
    struct stat itemInfo {};
    if (::stat(itemPath.constData(), &itemInfo) != 0) {
        m_error = systemError(errno);
        return false;
    }

    // The package is built under a hidden name beside where it will be saved; that file is
    // never packed, even when it lies inside the item.
    QByteArray temporary =
        withoutTrailingSlash(NativePath(m_temporaryFolder)) + "/.quillo-package-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = systemError(errno);
        return false;
    }
    struct stat temporaryInfo {};
    ::fstat(fd, &temporaryInfo);
    // The saved package gets the permissions of any new file, not the private ones of a
    // temporary file (libzip keeps the mode of the file it replaces).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    m_built = PathFromNative(temporary);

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
        };
        QList<Pending> stack{{itemPath, rootName}};
        while (!stack.isEmpty()) {
            const Pending folder = stack.takeLast();
            items.append({folder.path, ShownPath(PathFromNative(folder.relative)) + '/', true});
            DIR *dir = ::opendir(folder.path.constData());
            if (!dir) {
                skip(folder.path, systemError(errno));
                continue;
            }
            QList<QByteArray> names;
            while (const dirent *entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..")
                    names.append(name);
            }
            ::closedir(dir);
            std::sort(names.begin(), names.end());
            QList<Pending> subfolders;
            for (const QByteArray &name : names) {
                const QByteArray path = folder.path + '/' + name;
                const QByteArray relative = folder.relative + '/' + name;
                struct stat info {};
                if (::lstat(path.constData(), &info) != 0) {
                    skip(path, systemError(errno));
                    continue;
                }
                // A link to a folder could lead back up the tree: it is not followed.
                if (S_ISLNK(info.st_mode) && ::stat(path.constData(), &info) != 0) {
                    skip(path, systemError(errno));
                    continue;
                }
                if (isTemporary(info))
                    continue;
                if (S_ISDIR(info.st_mode)) {
                    struct stat own {};
                    if (::lstat(path.constData(), &own) == 0 && S_ISLNK(own.st_mode))
                        skip(path, QStringLiteral("ссылка на папку"));
                    else
                        subfolders.append({path, relative});
                } else if (S_ISREG(info.st_mode)) {
                    items.append({path, ShownPath(PathFromNative(relative)), false});
                } else {
                    skip(path, QStringLiteral("не файл"));
                }
            }
            // Pushed in reverse so they come off the stack in name order.
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
                stack.append(*it);
        }
    } else if (S_ISREG(itemInfo.st_mode)) {
        items.append({itemPath, ShownPath(PathFromNative(rootName)), false});
    } else {
        m_error = QStringLiteral("не файл и не папка");
        dropBuilt();
        return false;
    }

    // A file that cannot be read while libzip writes fails the whole write; it is then left
    // out and the package written again.
    for (;;) {
        if (packOnce(items, m_built))
            break;
        if (m_error.isEmpty()) {
            QList<PackItem> readable;
            for (const PackItem &it : std::as_const(items)) {
                const int test =
                    it.folder ? 0 : ::open(it.diskPath.constData(), O_RDONLY | O_CLOEXEC);
                if (test < 0) {
                    skip(it.diskPath, systemError(errno));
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

    const QByteArray built = NativePath(m_built);
    syncFile(built);
    struct stat builtInfo {};
    if (::stat(built.constData(), &builtInfo) != 0) {
        m_error = systemError(errno);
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
    int code = 0;
    zip_t *archive = zip_open(NativePath(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        m_error = zipErrorText(code);
        return false;
    }
    QList<PackItem> added;
    added.reserve(items.size());
    for (const PackItem &it : items) {
        const QByteArray name = it.entryName.toUtf8();
        zip_int64_t index;
        if (it.folder) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_error_t error;
            zip_error_init(&error);
            zip_source_t *source = zip_source_file_create(it.diskPath.constData(), 0, -1, &error);
            if (!source) {
                m_skipped.append(ShownPath(DisplayPath(PathFromNative(it.diskPath))) +
                                 QStringLiteral(" (") + zipErrorText(&error) + QLatin1Char(')'));
                zip_error_fini(&error);
                continue;
            }
            zip_error_fini(&error);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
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
    if (zip_close(archive) == 0)
        return true;
    zip_error_t *error = zip_get_error(archive);
    const int zipCode = zip_error_code_zip(error);
    if (!progress.cancel && (zipCode == ZIP_ER_OPEN || zipCode == ZIP_ER_READ))
        m_error.clear();
    else
        m_error = zipErrorText(error);
    zip_discard(archive);
    return false;
}

bool PackageComponent::SavePackage(const QString &path) {
    m_error.clear();
    if (m_built.isEmpty()) {
        m_error = QStringLiteral("пакет не создан");
        return false;
    }
    emit FileSaving(QStringLiteral("Сохраняется:\n") + ShownPath(path));
    const QByteArray from = NativePath(m_built);
    const QByteArray to = NativePath(path);
    if (TypeOfPath(path) == PathType::Folder) {
        m_error = systemError(EISDIR);
        return false;
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        if (errno != EXDEV) {
            m_error = systemError(errno);
            return false;
        }
        // Another file system: copied, complete, then named.
        const qsizetype slash = to.lastIndexOf('/');
        AtomicFileStream copy(PathFromNative(slash < 0 ? QByteArray(".") : to.left(slash)));
        const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        bool copied = in >= 0 && copy.open(&m_error);
        QByteArray buffer(kChunk, Qt::Uninitialized);
        while (copied) {
            qsizetype got = 0;
            if (!readAll(in, buffer.data(), kChunk, &got)) {
                m_error = systemError(errno);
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
            m_error = systemError(errno);
        if (!copied || !copy.commit(path, true, &m_error))
            return false;
        dropBuilt();
    } else {
        syncFolderOf(to);
    }
    m_built.clear();
    bool cancel = false;
    emit PercentSaved(100, &cancel);
    return true;
}

QStringList PackageComponent::ListEntries(const QString &package) {
    dropOpened();
    m_error.clear();
    readLocalTimeOnce();
    int code = 0;
    zip_t *archive = zip_open(NativePath(package).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        m_error = zipErrorText(code);
        return {QString()};
    }
    m_opened = archive;
    m_openedPath = package;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QStringList names;
    names.reserve(qsizetype(count));
    m_entries.reserve(qsizetype(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        const QString name = DecodeEntryName(raw);
        names.append(name);
        m_entries.insert(name, zip_uint64_t(i)); // a repeated name means its last entry
    }
    if (names.isEmpty())
        names.append(QString());
    return names;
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
    if (!m_opened)
        return fail(QStringLiteral("пакет не открыт"));
    const auto found = m_entries.constFind(entry);
    if (found == m_entries.constEnd())
        return refuse(QStringLiteral("нет в пакете"));
    const quint64 index = *found;

    QStringList parts;
    bool folder = false;
    const EntryNameProblem problem = CheckEntryName(entry, &parts, &folder);
    if (problem != EntryNameProblem::None)
        return refuse(EntryProblemText(problem));

    // Links and device files are never made: a link could point the next entry anywhere.
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_opened, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        const mode_t type = mode_t(attributes >> 16) & S_IFMT;
        if (type == S_IFLNK)
            return refuse(QStringLiteral("символическая ссылка"));
        if (type == S_IFDIR)
            folder = true;
        else if (type != 0 && type != S_IFREG)
            return refuse(QStringLiteral("не файл"));
    }

    QByteArray path = withoutTrailingSlash(NativePath(destination));
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()), made);
    if (made)
        return fail(QString::fromStdString(made.message()));
    const qsizetype folders = folder ? parts.size() : parts.size() - 1;
    bool madeAny = false;
    for (qsizetype i = 0; i < folders; ++i) {
        path += '/' + parts.at(i).toUtf8();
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
        if (::mkdir(path.constData(), 0777) != 0)
            return fail(systemError(errno));
        madeAny = true;
        m_checkedFolders.insert(path);
    }
    if (folder) {
        m_lastWritten = PathFromNative(path) + QLatin1Char('/');
        return madeAny ? Extracted::Written : Extracted::Unchanged;
    }
    m_destination = destination;
    return extractFile(index, PathFromNative(path), parts.last());
}

PackageComponent::Extracted PackageComponent::extractFile(quint64 index, const QString &folder,
                                                          const QString &name) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_opened, index, 0, &stat) != 0)
        return fail(zipErrorText(zip_get_error(m_opened)));
    const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
    const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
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

    zip_file_t *file = zip_fopen_index(m_opened, index, 0);
    if (!file)
        return fail(zipErrorText(zip_get_error(m_opened)));
    AtomicFileStream out(folder);
    QString error;
    if (!out.open(&error)) {
        zip_fclose(file);
        return fail(error);
    }
    if (m_buffer.size() != kChunk)
        m_buffer.resize(kChunk);
    char *buffer = m_buffer.data();
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, zip_uint64_t(kChunk));
        if (got < 0) {
            const QString reason = zipErrorText(zip_file_get_error(file));
            zip_fclose(file);
            return fail(reason);
        }
        if (got == 0)
            break;
        total += got;
        // An entry may not hold more than it declared: the free-space check relied on it.
        if (total > size) {
            zip_fclose(file);
            return fail(QStringLiteral("данные длиннее заявленного размера"));
        }
        if (!out.write(buffer, qsizetype(got), &error)) {
            zip_fclose(file);
            return fail(error);
        }
    }
    const int closed = zip_fclose(file);
    if (closed != 0)
        return fail(zipErrorText(closed));
    if (total != size)
        return fail(QStringLiteral("архив поврежден или обрезан"));

    const QString target = folder + QLatin1Char('/') + name;
    bool exists = false;
    if (out.commit(target, false, &error, &exists, false)) {
        m_lastWritten = target;
        return Extracted::Written;
    }
    if (!exists)
        return fail(error);
    struct stat there {};
    if (::lstat(NativePath(target).constData(), &there) == 0 && S_ISREG(there.st_mode) &&
        sameContent(NativePath(out.temporaryPath()), NativePath(target))) {
        out.abandon();
        m_lastWritten = target;
        return Extracted::Unchanged;
    }
    // The user's file stays as it is; the imported one goes beside it.
    const QDateTime when = m_clock();
    for (int number = 1; number < 1000; ++number) {
        const QString besidePath = folder + QLatin1Char('/') + ImportedCopyName(name, when, number);
        if (out.commit(besidePath, false, &error, &exists, false)) {
            m_lastWritten = besidePath;
            return Extracted::KeptBeside;
        }
        if (!exists)
            return fail(error);
    }
    return fail(systemError(EEXIST));
}
