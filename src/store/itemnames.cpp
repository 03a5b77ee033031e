#include "store/itemnames.h"

#include <QDir>
#include <QFile>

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
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool CreateEmptyDocument(const QString &folderPath, const QString &name, QString *path) {
    if (!IsAcceptableItemName(name))
        return false;
    const QString target = folderPath + name;
    QFile file(target);
    // NewOnly: created exclusively, so an existing file is never opened or emptied.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    if (path)
        *path = target;
    return true;
}

bool CreateEmptyFolder(const QString &folderPath, const QString &name, QString *path) {
    if (!IsAcceptableItemName(name))
        return false;
    const QString target = folderPath + name;
    // mkdir fails when the name exists, whatever kind of item holds it.
    if (!QDir().mkdir(target))
        return false;
    if (path)
        *path = target;
    return true;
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
