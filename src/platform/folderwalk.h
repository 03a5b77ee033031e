#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <string_view>

// Listing a folder, the one way Quillo does it: entries in the file system's order, "." and
// ".." never listed, names as their exact bytes. Two rules are the caller's choice, because
// callers want them differently on purpose:
// - hidden names (starting with "."): the tree and the package list never show them, while a
//   search by name, a package of a folder and the sweeps of Quillo's own hidden files must
//   see them;
// - links: the tree and the package list take a link for what it leads to (a link to a
//   folder shows as a folder), while a walk that goes down into folders, or removes what it
//   finds, sees a link as a link, so it never leaves the folder it was asked to walk.

// What a listing does with names that start with ".".
enum class HiddenNames { Skip, List };
// What kind a symbolic link counts as: what it leads to (a dangling one is Other), or a link.
enum class Links { Follow, AsLinks };

struct FolderWalkRules {
    HiddenNames hidden = HiddenNames::List;
    Links links = Links::AsLinks;
};

// One entry of a folder being listed: its exact name and, asked once, its kind (from the
// listing when the file system tells it, else from one stat relative to the open folder).
class FolderEntry {
public:
    enum class Kind { Unknown, Folder, File, Link, Other }; // File: a regular file

    FolderEntry(int folder, const dirent *entry, Links links)
        : m_folder(folder), m_entry(entry), m_links(links) {}

    std::string_view name() const { return m_entry->d_name; }
    const char *nameBytes() const { return m_entry->d_name; }
    // The name in the program's path form (bytes that are not UTF-8 keep their exact form).
    QString programName() const;
    bool isHidden() const { return m_entry->d_name[0] == '.'; }
    Kind kind() const {
        if (m_kind == Kind::Unknown)
            m_kind = kindFromListing(m_entry->d_type);
        return m_kind;
    }
    bool isFolder() const { return kind() == Kind::Folder; }
    bool isFile() const { return kind() == Kind::File; }
    bool isLink() const { return kind() == Kind::Link; }
    // The open folder, for calls relative to it (fstatat, openat, unlinkat).
    int folder() const { return m_folder; }

private:
    Kind kindFromListing(unsigned char type) const {
        switch (type) {
        case DT_DIR:
            return Kind::Folder;
        case DT_REG:
            return Kind::File;
        case DT_LNK:
            return m_links == Links::AsLinks ? Kind::Link : kindFromStat();
        case DT_UNKNOWN:
            return kindFromStat();
        default:
            return Kind::Other;
        }
    }
    Kind kindFromStat() const;

    int m_folder;
    const dirent *m_entry;
    Links m_links;
    mutable Kind m_kind = Kind::Unknown;
};

namespace folderwalk_detail {
inline bool isDotOrDotDot(const char *name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}
DIR *openFolder(const QByteArray &nativePath);
DIR *openFolderAt(int parent, const char *name, Links links);
} // namespace folderwalk_detail

// One pass over an open folder; takes over `dir` and closes it. `visit(const FolderEntry &)`
// returns false to stop. False when there was no folder to list.
template <typename Visit> bool ListOpenFolder(DIR *dir, FolderWalkRules rules, Visit visit) {
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' &&
            (rules.hidden == HiddenNames::Skip || folderwalk_detail::isDotOrDotDot(name)))
            continue;
        if (!visit(FolderEntry(fd, entry, rules.links)))
            break;
    }
    ::closedir(dir);
    return true;
}

// The same for a folder by its exact bytes.
template <typename Visit>
bool ListFolder(const QByteArray &nativePath, FolderWalkRules rules, Visit visit) {
    return ListOpenFolder(folderwalk_detail::openFolder(nativePath), rules, visit);
}

// The same for an entry of a folder being listed, opened by its name there, so the system
// does not walk the whole path again. A link is listed only when links are followed.
template <typename Visit>
bool ListSubfolder(const FolderEntry &entry, FolderWalkRules rules, Visit visit) {
    return ListOpenFolder(
        folderwalk_detail::openFolderAt(entry.folder(), entry.nameBytes(), rules.links), rules,
        visit);
}

// The names in a folder, hidden ones too, a link as itself, in the program's path form.
QStringList FolderEntryNames(const QString &folderPath);
