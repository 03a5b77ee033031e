#pragma once

// Makes bench stores in a temporary folder: the program folder is pointed there through
// QUILLO_HOME, so nothing outside it is touched.

#include "store/paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

class BenchStore {
public:
    BenchStore() {
        qputenv("QUILLO_HOME", m_dir.path().toUtf8());
        QDir().mkpath(UserFilesFolder());
    }

    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // `folders` subfolders (each holding one document, so each needs a placeholder) and
    // `documents` documents in `relative`.
    static void fill(const QString &relative, int folders, int documents) {
        const QString base = UserFilesFolder() + relative;
        QDir().mkpath(base);
        for (int i = 0; i < folders; ++i) {
            const QString folder = base + QStringLiteral("Папка %1/").arg(i);
            QDir().mkpath(folder);
            writeFile(folder + QStringLiteral("note.rtf"), QByteArray());
        }
        for (int i = 0; i < documents; ++i)
            writeFile(base + QStringLiteral("Документ %1.txt").arg(i), QByteArray());
    }

private:
    QTemporaryDir m_dir;
};

// The best of `runs` timings of `work`, in milliseconds; `prepare` runs before each, untimed.
template <typename Work, typename Prepare> double bestMs(int runs, Work work, Prepare prepare) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return *std::min_element(times.begin(), times.end());
}

template <typename Work> double bestMs(int runs, Work work) {
    return bestMs(runs, work, [] {});
}
