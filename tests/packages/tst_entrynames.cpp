#include "packages/entrynames.h"
#include "platform/nativepath.h"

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
        // The same as a Windows packer stored it, in Windows-1251: in code page 866 these
        // bytes are box-drawing characters.
        QTest::newRow("cp1251") << QByteArray("\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xFB/"
                                              "\xCE\xF2\xF7\xB8\xF2.txt")
                                << QStringLiteral("Документы/Отчёт.txt");
        QTest::newRow("cp1251 with signs") << QByteArray("\xCE\xF2\xF7\xB8\xF2 \xB9"
                                                         "5 \xAB\xE8\xF2\xEE\xE3\xBB.txt")
                                           << QStringLiteral("Отчёт №5 «итог».txt");
        QTest::newRow("cp866 lower case")
            << QByteArray("\xA4\xAE\xAC.txt") << QStringLiteral("дом.txt");
        // Letters in both code pages ("дом" in 1251, "фюь" in 866), and letters in neither:
        // kept as their bytes.
        QTest::newRow("either") << QByteArray("\xE4\xEE\xEC.txt")
                                << PathFromNative("\xE4\xEE\xEC.txt");
        QTest::newRow("neither") << QByteArray("x\xB0\xB1\x98.txt")
                                 << PathFromNative("x\xB0\xB1\x98.txt");
    }
    void decodes() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QCOMPARE(DecodeEntryName(raw), text);
    }

    // A name that cannot tell its code page by itself reads in the one the package's other
    // names agree on.
    void decodesPackage_data() {
        QTest::addColumn<QList<QByteArray>>("raw");
        QTest::addColumn<QStringList>("names");
        const QByteArray dom = "\xE4\xEE\xEC.txt"; // "дом" in 1251, "фюь" in 866
        QTest::newRow("windows package")
            << QList<QByteArray>{"\xCE\xF2\xF7\xB8\xF2.txt", dom, "readme.txt"}
            << QStringList{"Отчёт.txt", "дом.txt", "readme.txt"};
        QTest::newRow("dos package") << QList<QByteArray>{"\x90\xA0\xA1\xAE\xE2\xA0/", dom}
                                     << QStringList{"Работа/", "фюь.txt"};
        QTest::newRow("names disagree")
            << QList<QByteArray>{"\xCE\xF2\xF7\xB8\xF2.txt", "\x90\xA0\xA1\xAE\xE2\xA0.txt", dom}
            << QStringList{"Отчёт.txt", "Работа.txt", PathFromNative(dom)};
        QTest::newRow("nothing tells")
            << QList<QByteArray>{dom, "Заметки/"} << QStringList{PathFromNative(dom), "Заметки/"};
    }
    void decodesPackage() {
        QFETCH(QList<QByteArray>, raw);
        QFETCH(QStringList, names);
        std::vector<QByteArrayView> views(raw.cbegin(), raw.cend());
        QCOMPARE(DecodeEntryNames(views), names);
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
        QTest::newRow("extension") << "plan.rtf" << 1 << "plan (импорт 2024-12-31 23-59-05).rtf";
        QTest::newRow("last extension") << "a.b.txt" << 1 << "a.b (импорт 2024-12-31 23-59-05).txt";
        QTest::newRow("none") << "README" << 1 << "README (импорт 2024-12-31 23-59-05)";
        QTest::newRow("hidden") << ".note" << 1 << ".note (импорт 2024-12-31 23-59-05)";
        QTest::newRow("second in a second")
            << "plan.rtf" << 2 << "plan (импорт 2024-12-31 23-59-05 2).rtf";
        // A name near the longest a disk takes gives up the end of its stem, never the
        // extension: 255 bytes in all.
        QTest::newRow("long") << QString(250, 'a') + ".rtf" << 1
                              << QString(216, 'a') + " (импорт 2024-12-31 23-59-05).rtf";
        QTest::newRow("long cyrillic")
            << QString(120, QChar(0x0436)) + ".txt" << 1
            << QString(108, QChar(0x0436)) + " (импорт 2024-12-31 23-59-05).txt";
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
