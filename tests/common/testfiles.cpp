/*
 * Whole-file helpers for tests: a failed read returns a marker value, and a failed write fails the
 * calling test through QtTest checks.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    // The mkpath result is not checked; a folder that could not be made shows up as the open
    // failing below.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
    QVERIFY2(f.flush(), qPrintable(path));
}
