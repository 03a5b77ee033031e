/*
 * Folder entries are resolved relative to the open folder's descriptor rather than by full path.
 * kindFromStat stats the name in that folder, and openFolderAt opens a subfolder by its name
 * there. FolderEntryNames collects every name, hidden ones included, in program path form.
 */
#include "platform/folderwalk.h"

#include "platform/nativepath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString FolderEntry::programName() const {
    const std::string_view n = name();
    return PathFromNative(QByteArrayView(n.data(), qsizetype(n.size())));
}

FolderEntry::Kind FolderEntry::kindFromStat() const {
    struct stat info {};
    // AsLinks stats the link itself, so it reports Link. Follow stats the target, and a dangling
    // link fails and becomes Other.
    const int flags = m_links == Links::AsLinks ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(m_folder, m_entry->d_name, &info, flags) != 0)
        return Kind::Other;
    return S_ISDIR(info.st_mode)   ? Kind::Folder
           : S_ISREG(info.st_mode) ? Kind::File
           : S_ISLNK(info.st_mode) ? Kind::Link
                                   : Kind::Other;
}

namespace folderwalk_detail {

DIR *openFolder(const QByteArray &nativePath) {
    return ::opendir(nativePath.constData());
}

DIR *openFolderAt(int parent, const char *name, Links links) {
    // With AsLinks, O_NOFOLLOW makes opening a link fail, so a walk never enters it.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK |
                      (links == Links::AsLinks ? O_NOFOLLOW : 0);
    const int fd = ::openat(parent, name, flags);
    if (fd < 0)
        return nullptr;
    DIR *dir = ::fdopendir(fd);
    // No DIR owns the descriptor here, so it is closed. On success closedir closes it later.
    if (!dir)
        ::close(fd);
    return dir;
}

} // namespace folderwalk_detail

QStringList FolderEntryNames(const QString &folderPath) {
    QStringList names;
    ListFolder(NativePath(folderPath), {HiddenNames::List, Links::AsLinks},
               [&](const FolderEntry &entry) {
                   names.append(entry.programName());
                   return true;
               });
    return names;
}
