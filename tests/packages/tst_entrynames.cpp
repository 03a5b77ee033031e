#include "packages/entrynames.h"

#include <QTest>

// How stored entry names read, which of them may be unpacked, and the names of imported
// copies.
class TestEntryNames : public QObject {
    Q_OBJECT

private slots:
    void decodes_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Notes/plan.rtf") << QStringLiteral("Notes/plan.rtf");
        QTest::newRow("utf-8") << QByteArray("Работа/план.rtf")
                               << QStringLiteral("Работа/план.rtf");
        // "Работа/Ёлка.txt" as a DOS packer on Russian Windows stored it.
        QTest::newRow("cp866") << QByteArray("\x90\xA0\xA1\xAE\xE2\xA0/\xF0\xAB\xAA\xA0.txt")
                               << QStringLiteral("Работа/Ёлка.txt");
        QTest::newRow("backslashes") << QByteArray("\x90\xA0\xA1\xAE\xE2\xA0\\sub\\a.txt")
                                     << QStringLiteral("Работа/sub/a.txt");
    }
    void decodes() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QCOMPARE(DecodeEntryName(raw), text);
    }

    void checks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<bool>("folder");
        const auto ok = int(EntryNameProblem::None);
        QTest::newRow("file") << "Работа/план.rtf" << ok << QStringList{"Работа", "план.rtf"}
                              << false;
        QTest::newRow("folder") << "Работа/пусто/" << ok << QStringList{"Работа", "пусто"} << true;
        QTest::newRow("dots and doubled slashes")
            << "./a//./b.txt" << ok << QStringList{"a", "b.txt"} << false;
        QTest::newRow("dots inside a name are names")
            << "a/..b/c..txt" << ok << QStringList{"a", "..b", "c..txt"} << false;
        QTest::newRow("colon later in a name")
            << "a/b:c.txt" << ok << QStringList{"a", "b:c.txt"} << false;
        QTest::newRow("absolute") << "/etc/passwd" << int(EntryNameProblem::Absolute)
                                  << QStringList() << false;
        QTest::newRow("absolute backslash")
            << "\\etc\\passwd" << int(EntryNameProblem::Absolute) << QStringList() << false;
        QTest::newRow("parent") << "../../.bashrc" << int(EntryNameProblem::ParentFolder)
                                << QStringList() << false;
        QTest::newRow("parent inside")
            << "a/b/../../../x" << int(EntryNameProblem::ParentFolder) << QStringList() << false;
        QTest::newRow("parent backslash")
            << "a\\..\\..\\x" << int(EntryNameProblem::ParentFolder) << QStringList() << false;
        QTest::newRow("drive") << "C:\\Windows\\x.txt" << int(EntryNameProblem::DriveLetter)
                               << QStringList() << false;
        QTest::newRow("drive relative")
            << "c:x.txt" << int(EntryNameProblem::DriveLetter) << QStringList() << false;
        QTest::newRow("only dots") << "./" << int(EntryNameProblem::Empty) << QStringList() << true;
    }
    void checks() {
        QFETCH(QString, name);
        QFETCH(int, problem);
        QFETCH(QStringList, parts);
        QFETCH(bool, folder);
        QStringList gotParts;
        bool gotFolder = false;
        QCOMPARE(int(CheckEntryName(name, &gotParts, &gotFolder)), problem);
        if (problem == int(EntryNameProblem::None)) {
            QCOMPARE(gotParts, parts);
            QCOMPARE(gotFolder, folder);
        }
    }

    void copyNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("copy");
        QTest::newRow("extension") << "plan.rtf" << 1 << "plan (imported 2024-12-31 23-59-05).rtf";
        QTest::newRow("last extension")
            << "a.b.txt" << 1 << "a.b (imported 2024-12-31 23-59-05).txt";
        QTest::newRow("none") << "README" << 1 << "README (imported 2024-12-31 23-59-05)";
        QTest::newRow("hidden") << ".note" << 1 << ".note (imported 2024-12-31 23-59-05)";
        QTest::newRow("second in a second")
            << "plan.rtf" << 2 << "plan (imported 2024-12-31 23-59-05 2).rtf";
    }
    void copyNames() {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(QString, copy);
        const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 5));
        QCOMPARE(ImportedCopyName(name, when, number), copy);
    }
};

QTEST_GUILESS_MAIN(TestEntryNames)
#include "tst_entrynames.moc"
