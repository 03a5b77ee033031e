#pragma once

// A real, small file system that can be filled to the last byte: a tmpfs mounted in a
// temporary folder. Mounting needs root; without it `isMounted()` is false and the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString &size = QStringLiteral("512k")) {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                       QStringLiteral("-o"), QStringLiteral("size=") + size,
                                       QStringLiteral("tmpfs"), m_dir.path()}) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

    // Takes every free byte with a filler file; `removeFiller()` gives them back.
    void fill() {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // The last partial block, byte by byte, so not even a small file fits.
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
        filler.close();
    }
    void removeFiller() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return path() + QStringLiteral(".filler"); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
