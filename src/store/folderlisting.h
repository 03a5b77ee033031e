#pragma once

#include "platform/nativepath.h"

#include <QByteArrayView>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>

// How a folder of the store is listed: what the tree shows and what a search reads. Hidden
// entries (names starting with ".") are never listed; only regular files are documents.

// One entry of a folder being listed: its exact name and, asked once, its kind. Links are
// followed to tell folders from files, but never into a listing.
class FolderEntry {
public:
    FolderEntry(int folder, const dirent *entry) : m_folder(folder), m_entry(entry) {}

    std::string_view name() const { return m_entry->d_name; }
    // The entry's exact name in the program's path form; only its node's text is decoded.
    QString programName() const {
        const std::string_view n = name();
        return PathFromNative(QByteArrayView(n.data(), qsizetype(n.size())));
    }
    bool isHidden() const { return m_entry->d_name[0] == '.'; }
    bool isFolder() const { return kind() == Kind::Folder; }
    // Only regular files are documents: pipes, sockets and devices would hang or never end.
    bool isDocument() const { return !isHidden() && kind() == Kind::File; }

private:
    enum class Kind { Unknown, Folder, File, Other };

    Kind kind() const {
        if (m_kind != Kind::Unknown)
            return m_kind;
        switch (m_entry->d_type) {
        case DT_DIR:
            return m_kind = Kind::Folder;
        case DT_REG:
            return m_kind = Kind::File;
        case DT_LNK:
        case DT_UNKNOWN: {
            // What a link leads to (a dangling one is neither), or a file system that does
            // not tell kinds in its listing.
            struct stat info {};
            if (::fstatat(m_folder, m_entry->d_name, &info, 0) != 0)
                return m_kind = Kind::Other;
            return m_kind = S_ISDIR(info.st_mode)   ? Kind::Folder
                            : S_ISREG(info.st_mode) ? Kind::File
                                                    : Kind::Other;
        }
        default:
            return m_kind = Kind::Other;
        }
    }

    int m_folder;
    const dirent *m_entry;
    mutable Kind m_kind = Kind::Unknown;
};

// One pass over an open folder in the file system's order ("." and ".." left out); takes
// over `dir` and closes it.
template <typename Visit> void listOpenFolder(DIR *dir, Visit visit) {
    if (!dir)
        return; // a folder that cannot be listed yields nothing
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (!visit(FolderEntry(fd, entry)))
            break;
    }
    ::closedir(dir);
}

// The same for a folder by its path (the exact bytes of a path of the program's form).
template <typename Visit> void listFolder(const QString &folderPath, Visit visit) {
    listOpenFolder(::opendir(NativePath(folderPath).constData()), visit);
}
