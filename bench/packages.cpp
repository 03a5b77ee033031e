// Packages over two generated stores, side by side with Info-ZIP in the same run: one of
// 100,000 small notes in 10,000 folders and one of 200 notes of 1 MB each.
//   package-export  PackFolder + SavePackage of the whole store against `zip -qr` (the same
//                   deflate level, 6), with the export's peak memory
//   package-import  every entry unpacked into an empty folder against `unzip -q`
//   package-list    ListEntries of the package against `unzip -l`
#include "packages/packagecomponent.h"
#include "packages/packageimport.h"
#include "store/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

// Each side runs three times per store, and the median of three is the middle time.
constexpr int kRuns = 3;

const char *const kWords[] = {"Note", "report", "Заметка", "todo",
                              "Idea", "письмо", "draft",   "Plan"};

// A file that fails to open is simply not written; nothing reports it.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Builds 100 top folders with 99 subfolders each, 10,000 folders in all, and deals the 100,000
// notes over them by d modulo 10,000, so each folder gets 10 notes whose names mix Latin and
// Cyrillic words.
void smallNotes(const QString &store) {
    QStringList folders;
    for (int t = 0; t < 100; ++t) {
        const QString top = store + QStringLiteral("%1 %2/").arg(kWords[t % 8]).arg(t);
        folders << top;
        for (int s = 0; s < 99; ++s)
            folders << top + QStringLiteral("%1-%2/").arg(kWords[(t + s) % 8]).arg(s);
    }
    for (const QString &f : folders)
        QDir().mkpath(f);
    for (int d = 0; d < 100000; ++d)
        writeFile(folders.at(d % folders.size()) +
                      QStringLiteral("%1 %2.rtf").arg(kWords[(d * 7) % 8]).arg(d),
                  QStringLiteral("{\\rtf1 %1 %2 %3}")
                      .arg(kWords[d % 8])
                      .arg(d)
                      .arg(kWords[(d + 3) % 8])
                      .toUtf8());
}

// Text that deflates about as well as notes do.
void bigNotes(const QString &store) {
    QDir().mkpath(store);
    // A fixed seed gives the same 200 notes on every run.
    quint32 seed = 12345;
    for (int n = 0; n < 200; ++n) {
        QByteArray text;
        text.reserve(1 << 20);
        // Each step adds a word, then a CRLF when (seed>>8) is divisible by 11 or a space
        // otherwise, then a number below 1000 and a space; the loop overshoots 1 MiB.
        while (text.size() < (1 << 20)) {
            seed = seed * 1103515245u + 12345u;
            text += kWords[(seed >> 16) % 8];
            text += (seed >> 8) % 11 == 0 ? "\r\n" : " ";
            text += QByteArray::number((seed >> 12) % 1000);
            text += ' ';
        }
        // The truncate trims the overshoot, so each note is exactly 1,048,576 bytes.
        text.truncate(1 << 20);
        writeFile(store + QStringLiteral("Документ %1.txt").arg(n), text);
    }
}

// The vector is taken by value so a copy gets sorted; it must hold at least one element, and for
// an even count the upper middle is returned.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()> &work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Standard output goes to the null device so listings never reach the report; waitForFinished(-1)
// waits with no time limit, and the result is true only when the program finished with exit code
// 0.
bool run(const QString &program, const QStringList &args, const QString &folder = QString()) {
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

void report(const char *name, double goal, const std::vector<double> &ours,
            const std::vector<double> &theirs, const QString &extra = QString()) {
    const double a = median(ours), b = median(theirs);
    // Prints our median over theirs and flushes, so each line appears while later work is still
    // running.
    std::printf("%s ratio=%.2f goal<=%.2f quillo=%.0fms reference=%.0fms%s\n", name, a / b, goal, a,
                b, extra.toUtf8().constData());
    std::fflush(stdout);
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux; it never falls, so later
// readings include every earlier peak, the first store's among them.
long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void benchStore(const char *suffix, const QString &store, const QString &zip, const QString &unzip,
                const QString &work) {
    const QString ours = work + "/ours.QPK";
    const QString theirs = work + "/theirs.zip";
    std::vector<double> exportOurs, exportTheirs, importOurs, importTheirs, listOurs, listTheirs;
    // Taken before the first export, so the report shows how much of the peak came before
    // exporting.
    const long before = peakKb();
    for (int i = 0; i < kRuns; ++i) {
        // Old archives are removed, because zip would otherwise update the previous run's archive
        // instead of writing a new one.
        QFile::remove(ours);
        QFile::remove(theirs);
        exportOurs.push_back(timeMs([&] {
            PackageComponent component;
            component.setTemporaryFolder(work);
            // PackFolder gets the store without its trailing slash; a failure is reported, but its
            // time still counts.
            if (!component.PackFolder(store.chopped(1)) || !component.SavePackage(ours))
                std::fprintf(stderr, "export failed: %s\n", qPrintable(component.errorString()));
        }));
        exportTheirs.push_back(timeMs([&] {
            // zip runs in the store's parent folder on the relative name UserFiles, at deflate
            // level 6.
            run(zip, {"-qr", "-6", theirs, "UserFiles"}, ParentPath(store.chopped(1)));
        }));
    }
    const long exportPeak = peakKb();
    PackageComponent lister;
    QStringList entries;
    for (int i = 0; i < kRuns; ++i) {
        // Both target folders are emptied and recreated on each run, so every import writes into
        // an empty folder.
        QDir(work + "/in-ours").removeRecursively();
        QDir(work + "/in-theirs").removeRecursively();
        QDir().mkpath(work + "/in-ours");
        QDir().mkpath(work + "/in-theirs");
        importOurs.push_back(timeMs([&] {
            PackageComponent component;
            // Our import time includes listing the entries, since ImportEntries is given the full
            // list.
            QStringList all = component.ListEntries(ours);
            ImportEntries(component, ours, work + "/in-ours", all);
        }));
        importTheirs.push_back(timeMs([&] {
            // unzip reads our package, not theirs.zip, so both unpackers work on the same file.
            run(unzip, {"-q", ours, "-d", work + "/in-theirs"});
        }));
        listOurs.push_back(timeMs([&] {
            // A single lister is reused across runs, with Reset called before each listing.
            lister.Reset();
            entries = lister.ListEntries(ours);
        }));
        listTheirs.push_back(timeMs([&] { run(unzip, {"-l", ours}); }));
    }
    const QString name = QString::fromLatin1(suffix);
    report(qPrintable("package-export" + name), 0.5, exportOurs, exportTheirs,
           QStringLiteral(" peak=%1MB (%2MB before) size=%3/%4 bytes")
               .arg(exportPeak / 1024)
               .arg(before / 1024)
               .arg(QFileInfo(ours).size())
               .arg(QFileInfo(theirs).size()));
    report(qPrintable("package-import" + name), 0.5, importOurs, importTheirs);
    report(qPrintable("package-list" + name), 0.1, listOurs, listTheirs,
           QStringLiteral(" entries=%1").arg(entries.size()));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QString zip = QStandardPaths::findExecutable("zip");
    const QString unzip = QStandardPaths::findExecutable("unzip");
    // Without both tools the bench prints a skip line and still exits with 0.
    if (zip.isEmpty() || unzip.isEmpty()) {
        std::printf("package-export skipped: zip and unzip are needed\n");
        return 0;
    }
    {
        // Each store gets its own home and work folders, which are deleted when the block ends;
        // QUILLO_HOME is set before the notes are generated under UserFilesFolder.
        QTemporaryDir dir, work;
        qputenv("QUILLO_HOME", dir.path().toUtf8());
        smallNotes(UserFilesFolder());
        benchStore("", UserFilesFolder(), zip, unzip, work.path());
    }
    {
        QTemporaryDir dir, work;
        qputenv("QUILLO_HOME", dir.path().toUtf8());
        bigNotes(UserFilesFolder());
        benchStore("-1mb", UserFilesFolder(), zip, unzip, work.path());
    }
    return 0;
}
