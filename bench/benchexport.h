#pragma once

// A note exported by Quillo against LibreOffice converting the same RTF file: the benchmark
// document of rtf-read (about 5 MB of RTF in code page 1251, with pictures, a header, footnotes
// and fields), written as `kind`. Quillo's side does what "quillo-doc export" does: read the
// file, make the copy ready, write the kind through the atomic writer. LibreOffice's side is
// "soffice --headless --convert-to", timed as a whole process, after one untimed run that
// makes its profile. Without soffice the figure is skipped.

#include "export/noteexport.h"
#include "platform/atomicfile.h"
#include "rtfgen.h"
#include "store/documentio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

inline double BenchMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline int RunExportBench(int argc, char **argv, const char *name, ExportKind kind, double goal) {
    QGuiApplication app(argc, argv);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("%s skipped: soffice (LibreOffice) is not installed\n", name);
        return 0;
    }
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("note.rtf"));
    {
        QFile f(note);
        if (!f.open(QIODevice::WriteOnly) || f.write(GenerateBenchDocument(20000, true).rtf) < 0)
            return 1;
    }
    const QString extension = ExportExtension(kind);
    const QString quilloOut = dir.filePath(QStringLiteral("quillo") + extension);
    const QString officeDir = dir.filePath(QStringLiteral("office"));
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();

    auto quillo = [&] {
        QTextDocument doc;
        doc.setUndoRedoEnabled(false);
        DocumentFileState state;
        if (!LoadDocumentFile(note, &doc, &state))
            return false;
        PrepareForExport(&doc);
        QByteArray bytes;
        return ExportedBytes(&doc, kind, PageSetup(), &bytes) &&
               WriteFileAtomically(quilloOut, bytes);
    };
    auto office = [&] {
        QProcess p;
        p.start(soffice, {QStringLiteral("-env:UserInstallation=") + profile,
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          extension.mid(1), QStringLiteral("--outdir"), officeDir, note});
        return p.waitForFinished(600000) && p.exitCode() == 0 &&
               QFile::exists(officeDir + QStringLiteral("/note") + extension);
    };
    if (!office()) {
        std::printf("%s skipped: soffice did not convert the note\n", name);
        return 0;
    }
    const int rounds = 3;
    std::vector<double> ratios, q, o;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        if (!quillo())
            return 1;
        const double qms = t.nsecsElapsed() / 1e6;
        QFile::remove(officeDir + QStringLiteral("/note") + extension);
        t.restart();
        if (!office())
            return 1;
        const double oms = t.nsecsElapsed() / 1e6;
        ratios.push_back(qms / std::max(oms, 1e-6));
        q.push_back(qms);
        o.push_back(oms);
    }
    std::printf("%s ratio=%.2f goal<=%.1f quillo=%.1fms soffice=%.1fms (%.1f MB of RTF, %.1f MB "
                "written)\n",
                name, BenchMedian(ratios), goal, BenchMedian(q), BenchMedian(o),
                QFileInfo(note).size() / 1048576.0, QFileInfo(quilloOut).size() / 1048576.0);
    return 0;
}
