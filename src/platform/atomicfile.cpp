#include "platform/atomicfile.h"

#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "platform/systemerror.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// False, with the reason in `error` and errno kept for the caller.
bool fail(QString *error, int code) {
    if (error)
        *error = SystemErrorText(code);
    errno = code;
    return false;
}

// The mode a new file gets from open(2) with 0666: the process's umask applied.
mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

bool writeAll(int fd, const char *data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

QByteArray folderOf(const QByteArray &path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// Hidden files being written take this prefix and six characters of mkostemp's own.
constexpr char kTemporaryPrefix[] = "/.quillo-";

bool isLeftoverName(const char *name) {
    const qsizetype prefix = qsizetype(sizeof(kTemporaryPrefix)) - 2; // no "/", no NUL
    if (std::strncmp(name, kTemporaryPrefix + 1, size_t(prefix)) != 0 ||
        std::strlen(name) != size_t(prefix) + 6)
        return false;
    for (const char *c = name + prefix; *c; ++c) {
        if (!std::isalnum(uchar(*c)))
            return false;
    }
    return true;
}

// Quillo's own hidden files are what a sweep looks for; a link is never followed, into a
// folder or to a file.
constexpr FolderWalkRules kSweepRules{HiddenNames::List, Links::AsLinks};

struct LeftoverSweep {
    int deepest;
    int removed = 0;

    bool visit(const FolderEntry &entry, int depth) {
        if (entry.isFolder()) {
            if (depth < deepest) {
                ListSubfolder(entry, kSweepRules,
                              [&](const FolderEntry &inner) { return visit(inner, depth + 1); });
            }
        } else if (entry.isFile() && isLeftoverName(entry.nameBytes())) {
            const int fd =
                ::openat(entry.folder(), entry.nameBytes(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return true;
            // A writer still at work holds its file.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                ::unlinkat(entry.folder(), entry.nameBytes(), 0) == 0)
                ++removed;
            ::close(fd);
        }
        return true;
    }
};

// A hidden name of a stream's own in `folder`: unique in this process, and the process id
// keeps two processes apart.
QByteArray hiddenNameIn(const QByteArray &folder) {
    static std::atomic<unsigned> counter{0};
    static const QByteArray process = QByteArray::number(::getpid());
    return folder + "/.quillo-" + process + '-' + QByteArray::number(counter++);
}

} // namespace

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    QByteArray target = NativePath(path);
    if (target.isEmpty() || target.endsWith('/'))
        return fail(error, EINVAL);

    // A link stays a link: the file it names is the one replaced.
    struct stat linkInfo {};
    if (::lstat(target.constData(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(target.constData(), resolved))
            return fail(error, errno);
        target = resolved;
    }

    mode_t mode = newFileMode();
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode))
            return fail(error, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        mode = old.st_mode & 07777;
    }

    QByteArray temporary = folderOf(target) + kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, errno);
    // Held until the file is named: a file nobody holds was left by a process that died.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temporary.constData());
        return fail(error, code);
    };
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keep the owner where the system lets us (root editing another user's notes).
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
            return abandon(errno);
    }
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return abandon(errno);
    // The data must be on the disk before the name points at it.
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return fail(error, code);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        return fail(error, code);
    }
    // The rename itself reaches the disk with the folder; a file system that cannot sync a
    // folder has still renamed the complete file.
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

int RemoveLeftoverWrites(const QString &folder, bool subfolders) {
    LeftoverSweep sweep{subfolders ? 256 : 0};
    ListFolder(NativePath(folder), kSweepRules,
               [&](const FolderEntry &entry) { return sweep.visit(entry, 0); });
    return sweep.removed;
}

AtomicFileStream::AtomicFileStream(const QString &folder) : m_folder(NativePath(folder)) {
    while (m_folder.size() > 1 && m_folder.endsWith('/'))
        m_folder.chop(1);
}

AtomicFileStream::~AtomicFileStream() {
    abandon();
}

bool AtomicFileStream::open(QString *error) {
    abandon();
    // An unnamed file where the file system has them: it never shows in the folder, a
    // crash leaves nothing, and naming it later is one step.
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (procFds) {
        m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_unnamed = true;
            m_temporary = "/proc/self/fd/" + QByteArray::number(m_fd);
            return true;
        }
    }
    // Otherwise a hidden name of its own per stream.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = hiddenNameIn(m_folder);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    const int code = errno;
    m_temporary.clear();
    return fail(error, code);
}

bool AtomicFileStream::write(const char *data, qsizetype size, QString *error) {
    if (m_fd < 0)
        return fail(error, EBADF);
    return writeAll(m_fd, data, size) || fail(error, errno);
}

bool AtomicFileStream::sync(QString *error) {
    if (m_fd < 0)
        return fail(error, EBADF);
    if (::fsync(m_fd) != 0) {
        const int code = errno;
        abandon();
        return fail(error, code);
    }
    m_synced = true;
    return true;
}

QString AtomicFileStream::temporaryPath() const {
    return PathFromNative(m_temporary);
}

bool AtomicFileStream::commit(const QString &path, bool replace, QString *error, bool *exists,
                              bool sync) {
    if (exists)
        *exists = false;
    if (m_temporary.isEmpty() || (m_fd < 0 && m_unnamed))
        return fail(error, EBADF);
    if (m_fd >= 0 && sync && !m_synced) {
        if (::fsync(m_fd) != 0) {
            const int code = errno;
            abandon();
            return fail(error, code);
        }
        m_synced = true;
    }
    const QByteArray target = NativePath(path);
    int result;
    if (m_unnamed && !replace) {
        // Linking fails when the name is taken: nothing is replaced.
        result = ::linkat(AT_FDCWD, m_temporary.constData(), AT_FDCWD, target.constData(),
                          AT_SYMLINK_FOLLOW);
    } else {
        if (m_unnamed) {
            // Replacing needs a name to rename from: the file gets a hidden one first.
            const QByteArray hidden = hiddenNameIn(m_folder);
            if (::linkat(AT_FDCWD, m_temporary.constData(), AT_FDCWD, hidden.constData(),
                         AT_SYMLINK_FOLLOW) != 0) {
                const int code = errno;
                abandon();
                return fail(error, code);
            }
            ::close(m_fd);
            m_fd = -1;
            m_unnamed = false;
            m_temporary = hidden;
        }
        if (m_fd >= 0) {
            const bool closed = ::close(m_fd) == 0;
            const int code = errno;
            m_fd = -1;
            if (!closed) {
                abandon();
                return fail(error, code);
            }
        }
        if (replace) {
            result = ::rename(m_temporary.constData(), target.constData());
        } else {
            result = ::renameat2(AT_FDCWD, m_temporary.constData(), AT_FDCWD, target.constData(),
                                 RENAME_NOREPLACE);
            // A file system without the exclusive rename: look, then rename.
            if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
                struct stat there {};
                if (::lstat(target.constData(), &there) == 0)
                    errno = EEXIST;
                else
                    result = ::rename(m_temporary.constData(), target.constData());
            }
        }
    }
    if (result != 0) {
        const int code = errno;
        // The complete file stays for another name or a copy.
        if (exists)
            *exists = code == EEXIST && !replace;
        return fail(error, code);
    }
    if (m_unnamed) {
        // The file has its name; closing now reports what the disk said.
        const bool closed = ::close(m_fd) == 0;
        const int code = errno;
        m_fd = -1;
        m_unnamed = false;
        m_temporary.clear();
        if (!closed) {
            ::unlink(target.constData());
            return fail(error, code);
        }
    }
    m_temporary.clear();
    if (!sync)
        return true;
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void AtomicFileStream::abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty() && !m_unnamed)
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_unnamed = false;
    m_synced = false;
}
