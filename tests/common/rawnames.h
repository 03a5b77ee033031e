#pragma once

// Items whose names are not UTF-8, made and looked at by their exact bytes, as an archive
// unpacked from Windows leaves them. Qt's own file classes would change such names.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace rawnames {

// Names in Windows-1251, as old archives keep them, and what the user must see of them.
inline const QByteArray kFolder = "\xCF\xE0\xEF\xEA\xE0";       // "Папка"
inline const QByteArray kDocument = "\xCE\xF2\xF7\xB8\xF2.rtf"; // "Отчёт.rtf"
// Not UTF-8, and a decoy holding what a lossy decoding of it would write back.
inline const QByteArray kBad = "bad\xFF.rtf";           // shown "badя.rtf"
inline const QByteArray kDecoy = "bad\xEF\xBF\xBD.rtf"; // "bad\uFFFD.rtf", valid UTF-8

inline bool makeFolder(const QByteArray &path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()), ec);
    return !ec;
}

inline bool makeFile(const QByteArray &path, const QByteArray &content = QByteArray()) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
    return ::close(fd) == 0 && written;
}

inline bool exists(const QByteArray &path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

inline bool isFolder(const QByteArray &path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

inline QByteArray content(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("<missing>");
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, qsizetype(n));
    ::close(fd);
    return bytes;
}

} // namespace rawnames
