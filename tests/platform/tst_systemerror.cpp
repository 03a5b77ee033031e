#include "platform/atomicfile.h"
#include "platform/systemerror.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <locale.h>

class TestSystemError : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The texts come from the system's Russian message catalogue.
        const locale_t russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", locale_t(nullptr));
        if (!russian)
            QSKIP("the locale ru_RU.UTF-8 is not generated here (scripts/deps.sh makes it)");
        freelocale(russian);
    }

    void russianText_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("full disk")
            << ENOSPC << QString("На устройстве не осталось свободного места");
        QTest::newRow("missing") << ENOENT << QString("Нет такого файла или каталога");
        QTest::newRow("refused") << EACCES << QString("Отказано в доступе");
        QTest::newRow("long name") << ENAMETOOLONG << QString("Слишком длинное имя файла");
    }
    // The program's messages are Russian, whatever language the desktop speaks.
    void russianText() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(SystemErrorText(code), text);
    }

    // A file that cannot be written says why in the system's Russian words.
    void writerReasonIsRussian() {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!WriteFileAtomically(dir.filePath("missing/note.txt"), "text", &error));
        QVERIFY2(error.contains(QString("Нет такого файла или каталога")), qPrintable(error));
    }
};

QTEST_MAIN(TestSystemError)
#include "tst_systemerror.moc"
