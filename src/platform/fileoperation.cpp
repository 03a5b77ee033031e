#include "platform/fileoperation.h"

#include "platform/nativepath.h"
#include "platform/systemerror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The exact bytes of the path: a name that is not UTF-8 names that item and no other.
fs::path toPath(const QString &path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return fs::path(NativePath(p).toStdString());
}

int fail(int code, QString *reason) {
    if (reason)
        *reason = SystemErrorText(code);
    return code;
}

int fail(const std::error_code &ec, QString *reason) {
    const int code = ec.value() ? ec.value() : EIO;
    return fail(code, reason);
}

bool itemExists(const fs::path &p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// True when `inner` is `outer` itself or lies below it.
bool isSameOrBelow(const fs::path &inner, const fs::path &outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec);
    if (ec)
        return false;
    const fs::path b = fs::weakly_canonical(outer, ec);
    if (ec)
        return false;
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty())
            continue;
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}

// Copies a file or a whole folder; on failure removes what it made.
int copyItem(const fs::path &from, const fs::path &target, QString *reason) {
    std::error_code ec;
    fs::copy(from, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(target, ignored);
        return fail(ec, reason);
    }
    return 0;
}

// Moves `from` to the path `target`, which must not exist.
int moveItem(const fs::path &from, const fs::path &target, QString *reason) {
    std::error_code ec;
    // The kernel refuses to replace an existing target, so a name that appeared since the
    // caller's check is still never overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        ec = std::error_code(errno, std::generic_category());
    else
        fs::rename(from, target, ec);
    if (!ec)
        return 0;
    if (ec != std::errc::cross_device_link)
        return fail(ec, reason);
    // Another file system: copy, then remove the source.
    if (const int rc = copyItem(from, target, reason))
        return rc;
    fs::remove_all(from, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(target, ignored);
        return fail(ec, reason);
    }
    return 0;
}

} // namespace

int ShellFileOperation(const QString &from, const QString &to, int code, QString *reason) {
    if (from.isEmpty())
        return fail(EINVAL, reason);
    const fs::path source = toPath(from);
    if (!itemExists(source))
        return fail(ENOENT, reason);

    std::error_code ec;
    switch (code) {
    case FO_DELETE:
        fs::remove_all(source, ec);
        return ec ? fail(ec, reason) : 0;

    case FO_MOVE:
    case FO_COPY: {
        const fs::path folder = toPath(to);
        if (!fs::is_directory(folder, ec))
            return fail(ENOTDIR, reason);
        const fs::path target = folder / source.filename();
        if (fs::is_directory(source, ec) && isSameOrBelow(folder, source))
            return fail(EINVAL, reason);
        if (itemExists(target))
            return fail(EEXIST, reason);
        return code == FO_MOVE ? moveItem(source, target, reason)
                               : copyItem(source, target, reason);
    }

    case FO_RENAME: {
        const fs::path target = toPath(to);
        if (to.isEmpty())
            return fail(EINVAL, reason);
        if (target == source)
            return 0;
        if (itemExists(target))
            return fail(EEXIST, reason);
        if (fs::is_directory(source, ec) && isSameOrBelow(target.parent_path(), source))
            return fail(EINVAL, reason);
        return moveItem(source, target, reason);
    }

    default:
        return fail(EINVAL, reason);
    }
}

bool IsSameOrBelowOnDisk(const QString &inner, const QString &outer) {
    return isSameOrBelow(toPath(inner), toPath(outer));
}
