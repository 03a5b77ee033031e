#pragma once

// The store the search benchmarks read: 100,000 notes of about 3 KB in 1,000 folders, 60% RTF
// with Cyrillic written as "\'hh" escapes of Windows-1251, 40% plain text of which a fifth is
// Windows-1251 and the rest UTF-8. A needle word is planted in 10 notes of all kinds, one of
// them split by a bold run. It is made once per benchmark run in a temporary folder.

#include "store/paths.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace searchbench {

constexpr int kTopFolders = 100;
constexpr int kSubfolders = 10;
constexpr int kNotes = 100000;
constexpr int kNoteBytes = 3000;
// The word searched for, and the notes that hold it.
inline const QString kNeedle = QStringLiteral("кукушонок");
constexpr int kNeedleNotes = 10;

inline const char *const kWords[] = {
    "заметка", "работа",  "встреча", "проект",  "письмо", "отчёт",   "сегодня", "завтра",
    "список",  "покупки", "молоко",  "хлеб",    "дом",    "семья",   "книга",   "чтение",
    "idea",    "plan",    "draft",   "report",  "note",   "meeting", "budget",  "review",
    "ёлка",    "деньги",  "счёт",    "телефон", "адрес",  "город",   "улица",   "вечер"};

inline QByteArray escaped1251(const QString &text) {
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    QByteArray out;
    out.reserve(bytes.size() * 4);
    static const char hex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += "\\'";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// The note kinds, by the note's number: 60% RTF, 32% UTF-8 text, 8% Windows-1251 text.
enum class Kind { Rtf, Utf8, Cp1251 };
inline Kind kindOf(int note) {
    const int r = note % 100;
    return r < 60 ? Kind::Rtf : r < 92 ? Kind::Utf8 : Kind::Cp1251;
}

inline QString paragraph(std::mt19937 &random) {
    QString p;
    const int words = 8 + int(random() % 10);
    for (int w = 0; w < words; ++w) {
        if (w)
            p += QLatin1Char(' ');
        p += QString::fromUtf8(kWords[random() % std::size(kWords)]);
    }
    return p + QLatin1Char('.');
}

// The bytes of note `note`; with `needle`, the needle is planted in its middle (split by a
// bold run when `split`).
inline QByteArray noteBytes(int note, std::mt19937 &random, const QString &needle, bool split) {
    const Kind kind = kindOf(note);
    QByteArray out;
    if (kind == Kind::Rtf) {
        out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 "
              "Tahoma;}{\\f1\\fswiss\\fcharset204 Arial;}}\r\n{\\colortbl ;\\red255\\green0"
              "\\blue0;\\red0\\green0\\blue255;}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
        int i = 0;
        while (out.size() < kNoteBytes) {
            if (!needle.isEmpty() && i == 3) {
                if (split)
                    out += escaped1251(needle.left(4)) + "{\\b " + escaped1251(needle.mid(4)) + "}";
                else
                    out += escaped1251(needle);
                out += ' ';
            }
            const QString p = paragraph(random);
            if (i % 3 == 1) {
                const qsizetype cut = p.indexOf(QLatin1Char(' '), p.size() / 2);
                out += escaped1251(p.left(cut)) + "{\\b\\cf1 " + escaped1251(p.mid(cut)) + "}";
            } else {
                out += escaped1251(p);
            }
            out += "\\par\r\n";
            ++i;
        }
        out += "}\r\n";
        return out;
    }
    QString text;
    int i = 0;
    while (text.size() * 2 < kNoteBytes) {
        if (!needle.isEmpty() && i == 3)
            text += needle + QLatin1Char(' ');
        text += paragraph(random) + QStringLiteral("\r\n");
        ++i;
    }
    return kind == Kind::Utf8 ? text.toUtf8() : QStringEncoder("windows-1251").encode(text);
}

// A note's path below the store, by its number: notes are dealt over the folders in turn.
inline QString notePath(int note) {
    const int folder = note % (kTopFolders * kSubfolders);
    return QStringLiteral("Раздел %1/Папка %2/Заметка %3.%4")
        .arg(folder / kSubfolders)
        .arg(folder % kSubfolders)
        .arg(note)
        .arg(kindOf(note) == Kind::Rtf ? QStringLiteral("rtf") : QStringLiteral("txt"));
}

// The needle notes, spread over the store: five RTF notes (in the first the needle is split by
// a bold run), three UTF-8 and two Windows-1251 text notes.
inline std::vector<int> needleNotes() {
    return {1000, 11003, 22005, 33010, 44061, 55066, 66093, 77097, 88020, 99070};
}

// Writes the store into UserFilesFolder(); reports how long it took on stderr.
inline void generate() {
    QElapsedTimer t;
    t.start();
    const QString store = UserFilesFolder();
    for (int f = 0; f < kTopFolders * kSubfolders; ++f)
        QDir().mkpath(
            store + QStringLiteral("Раздел %1/Папка %2").arg(f / kSubfolders).arg(f % kSubfolders));
    const std::vector<int> needles = needleNotes();
    std::mt19937 random(12345);
    for (int n = 0; n < kNotes; ++n) {
        const auto it = std::find(needles.begin(), needles.end(), n);
        const bool planted = it != needles.end();
        // The first RTF needle note has its needle split by bold.
        const bool split = planted && kindOf(n) == Kind::Rtf && n == 1000;
        QFile file(store + notePath(n));
        if (file.open(QIODevice::WriteOnly))
            file.write(noteBytes(n, random, planted ? kNeedle : QString(), split));
    }
    std::fprintf(stderr, "store of %d notes made in %.1f s\n", kNotes, t.elapsed() / 1000.0);
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `grep -rilF` on the store, in a UTF-8 locale so it folds Cyrillic case; the number of files
// it lists, or -1 when grep cannot be run.
inline qsizetype grepCount(const QString &store, const QString &needle) {
    QProcess grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    grep.setProcessEnvironment(env);
    grep.start(QStringLiteral("grep"), {QStringLiteral("-rilF"), needle, store});
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit)
        return -1;
    return grep.readAllStandardOutput().count('\n');
}

} // namespace searchbench
