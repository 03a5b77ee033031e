/*
 * Tests DeflateAhead's compressed files going into real archives. pack opens a fresh libzip
 * archive, adds one source per index in the same order as the names, calls start only once every
 * entry is registered, then lets zip_close pull the bytes. packsWhatItRead reads the archive back
 * with ZipReader. namesWhatItCouldNotRead checks that a missing input fails the whole write and is
 * reported by index and errno.
 */
#include "packages/deflateahead.h"
#include "packages/zipreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <zip.h>

// Files deflated ahead on worker threads and handed to libzip as they are: the archive holds
// their bytes, sizes, times and modes; a file that cannot be read fails the write and is
// named.
class TestDeflateAhead : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Paths stay as encoded bytes so the same value can go to libzip, DeflateAhead and ZipReader.
    QByteArray path(const char *name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }

    // A failing QVERIFY or QCOMPARE here returns only from this helper, so the calling test keeps
    // running after a failed write.
    static void writeFile(const QByteArray &path, const QByteArray &bytes) {
        QFile f(QFile::decodeName(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // Adds the files as entries named after them; true when libzip wrote the archive.
    static bool pack(DeflateAhead &ahead, const QByteArray &archivePath,
                     const QList<QByteArray> &names) {
        int code = 0;
        // ZIP_TRUNCATE discards any archive already at the path, so each run starts empty.
        zip_t *archive = zip_open(archivePath.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive)
            return false;
        for (qsizetype i = 0; i < names.size(); ++i) {
            zip_source_t *source = ahead.source(archive, std::size_t(i));
            // When zip_file_add fails, the source still belongs to the caller and must be freed
            // here.
            if (zip_file_add(archive, names.at(i).constData(), source, ZIP_FL_ENC_UTF_8) < 0)
                zip_source_free(source);
        }
        ahead.start();
        if (zip_close(archive) == 0)
            return true;
        // After a failed zip_close the handle is still open, and zip_discard frees it without
        // writing.
        zip_discard(archive);
        return false;
    }

private slots:
    void packsWhatItRead() {
        QByteArray big; // more than the small files' window, repetitive enough to shrink
        for (int i = 0; big.size() < 200000; ++i)
            big += "line " + QByteArray::number(i % 97) + '\n';
        writeFile(path("small.txt"), "a small note");
        writeFile(path("empty.txt"), QByteArray());
        writeFile(path("big.txt"), big);
        const struct {
            const char *name;
            QByteArray bytes;
        } files[] = {{"small.txt", "a small note"}, {"empty.txt", {}}, {"big.txt", big}};
        std::vector<DeflateAhead::File> list;
        QList<QByteArray> names;
        for (const auto &f : files) {
            // The walk's size is only a hint: the empty file claims 5 bytes, the big one 10.
            const qint64 hint = f.bytes.isEmpty() ? 5 : f.bytes.size() > 1000 ? 10 : 12;
            // The stored mode is checked later against the upper half of each entry's external
            // attributes.
            list.push_back({path(f.name), hint, 1700000000, S_IFREG | 0640});
            names.append(f.name);
        }
        DeflateAhead ahead(std::move(list), 6);
        QVERIFY(pack(ahead, path("out.zip"), names));
        QVERIFY(ahead.failedFiles().empty());

        ZipReader reader;
        QString error;
        QVERIFY2(reader.open(path("out.zip"), &error), qPrintable(error));
        QCOMPARE(reader.entries().size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i) {
            const ZipReader::Entry &entry = reader.entries()[i];
            QCOMPARE(entry.name, QByteArray(files[i].name));
            // Method 8 is deflate.
            QCOMPARE(entry.method, quint16(8));
            // The size must match the real bytes, not the hint, so the hint never reaches the
            // archive.
            QCOMPARE(entry.size, quint64(files[i].bytes.size()));
            QCOMPARE(entry.externalAttributes >> 16, quint32(S_IFREG | 0640));
            QByteArray read;
            QVERIFY2(reader.read(
                         entry,
                         [&](const char *data, qsizetype length) {
                             read.append(data, length);
                             return true;
                         },
                         &error),
                     qPrintable(error));
            QVERIFY(read == files[i].bytes);
        }
        // A compressed size under a quarter of the input shows the big file was actually deflated.
        QVERIFY(reader.entries()[2].compressedSize < quint64(big.size() / 4));
    }

    void namesWhatItCouldNotRead() {
        writeFile(path("here.txt"), "here");
        DeflateAhead ahead(
            {{path("here.txt"), 4, 0, S_IFREG | 0644}, {path("gone.txt"), 4, 0, S_IFREG | 0644}},
            6);
        // gone.txt was never written, so reading it fails and zip_close refuses the archive.
        QVERIFY(!pack(ahead, path("failed.zip"), {"here.txt", "gone.txt"}));
        const auto failed = ahead.failedFiles();
        QCOMPARE(failed.size(), std::size_t(1));
        QCOMPARE(failed.front().first, std::size_t(1));
        QCOMPARE(failed.front().second, ENOENT);
        // The failed close leaves no partial archive on disk.
        QVERIFY(!QFile::exists(QFile::decodeName(path("failed.zip"))));
    }
};

QTEST_GUILESS_MAIN(TestDeflateAhead)
#include "tst_deflateahead.moc"
