#include "store/itemnames.h"

#include "platform/nativepath.h"
#include "store/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ForbiddenNameCharacters() {
    return QStringLiteral("\\/:*?<>\"|\r\n");
}

FilteredName FilterNameText(const QString &text, int caret) {
    const QString forbidden = ForbiddenNameCharacters();
    FilteredName result;
    result.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (forbidden.contains(text.at(i)))
            continue;
        // A leading "." would hide the item: the tree would not list it, nor keep it.
        if (result.text.isEmpty() && text.at(i) == QLatin1Char('.'))
            continue;
        if (i < caret)
            ++result.caret;
        result.text += text.at(i);
    }
    return result;
}

QString TrimLabelSpaces(const QString &label) {
    qsizetype begin = 0;
    qsizetype end = label.size();
    while (begin < end && label.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && label.at(end - 1) == QLatin1Char(' '))
        --end;
    return label.mid(begin, end - begin);
}

bool IsAcceptableItemName(const QString &name) {
    // A leading "." also covers "." and "..", and the bare extension an empty name would get.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool CreateEmptyDocument(const QString &folderPath, const QString &name, QString *path) {
    if (!IsAcceptableItemName(name))
        return false;
    const QString target = folderPath + name;
    // Created exclusively, so an existing file is never opened or emptied. The folder's name
    // keeps its exact bytes; the typed name is text, written as UTF-8.
    int fd;
    do
        fd = ::open(NativePath(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    ::close(fd);
    if (path)
        *path = target;
    return true;
}

bool CreateEmptyFolder(const QString &folderPath, const QString &name, QString *path) {
    if (!IsAcceptableItemName(name))
        return false;
    const QString target = folderPath + name;
    // mkdir fails when the name exists, whatever kind of item holds it.
    if (::mkdir(NativePath(target).constData(), 0777) != 0)
        return false;
    if (path)
        *path = target;
    return true;
}

bool HasTypedExtension(const QString &name) {
    // Longer than any extension in use: what follows such a dot is words, not a kind.
    constexpr qsizetype kLongestExtension = 10;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1 || name.size() - dot - 1 > kLongestExtension)
        return false;
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        if (name.at(i).isSpace())
            return false;
    }
    return true;
}

DocumentRename PlanDocumentRename(const QString &oldName, const QString &typedName) {
    const DocumentKind was = DocumentKindOf(oldName);
    if (DocumentKindOf(typedName) == was)
        return {typedName, RenameKindChange::None};
    // Only a rich-text note can lose its kind by a name without extension (such a name is
    // plain text): it keeps its extension.
    if (!HasTypedExtension(typedName)) {
        const qsizetype dot = oldName.lastIndexOf(QLatin1Char('.'));
        return {typedName + oldName.mid(dot), RenameKindChange::None};
    }
    return {typedName, was == DocumentKind::RichText ? RenameKindChange::RichToPlain
                                                     : RenameKindChange::PlainToRich};
}

QString RebasePath(const QString &path, const QString &oldPath, const QString &newPath) {
    if (oldPath.isEmpty())
        return path;
    if (path == oldPath)
        return newPath;
    QString oldFolder = oldPath;
    QString newFolder = newPath;
    if (!oldFolder.endsWith(QLatin1Char('/')))
        oldFolder += QLatin1Char('/');
    if (!newFolder.endsWith(QLatin1Char('/')))
        newFolder += QLatin1Char('/');
    if (path.startsWith(oldFolder))
        return newFolder + path.mid(oldFolder.size());
    return path;
}
