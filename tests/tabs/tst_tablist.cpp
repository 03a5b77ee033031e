#include "settings/preferences.h"
#include "tabs/storedtabs.h"
#include "tabs/tablist.h"

#include "temporaryhome.h"

#include <QtTest>

// The tabs' order, which tab is current through every change, the paths following renames,
// the closed tabs, and the tabs kept in the settings.
class TestTabList : public QObject {
    Q_OBJECT

    static TabList<int> listOf(const QStringList &paths, int current) {
        TabList<int> tabs;
        for (int i = 0; i < paths.size(); ++i)
            tabs.insert(i, paths.at(i), i);
        tabs.setCurrent(current);
        return tabs;
    }

private slots:
    // The current tab stays on its note whatever happens to the others; closing it makes the
    // neighbour that took its place current (the one before, at the end).
    void currentFollowsItsTab_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("argument1");
        QTest::addColumn<int>("argument2");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("current");
        const QString insert = QStringLiteral("insert");
        const QString take = QStringLiteral("take");
        const QString move = QStringLiteral("move");
        QTest::newRow("insert before")
            << insert << 0 << 0 << QStringList{"x", "a", "b", "c"} << "b";
        QTest::newRow("insert at current")
            << insert << 1 << 0 << QStringList{"a", "x", "b", "c"} << "b";
        QTest::newRow("insert after") << insert << 2 << 0 << QStringList{"a", "b", "x", "c"} << "b";
        QTest::newRow("insert past the end")
            << insert << 9 << 0 << QStringList{"a", "b", "c", "x"} << "b";
        QTest::newRow("take before") << take << 0 << 0 << QStringList{"b", "c"} << "b";
        QTest::newRow("take after") << take << 2 << 0 << QStringList{"a", "b"} << "b";
        QTest::newRow("take current") << take << 1 << 0 << QStringList{"a", "c"} << "c";
        QTest::newRow("move current right") << move << 1 << 2 << QStringList{"a", "c", "b"} << "b";
        QTest::newRow("move over current to the left")
            << move << 2 << 0 << QStringList{"c", "a", "b"} << "b";
        QTest::newRow("move over current to the right")
            << move << 0 << 2 << QStringList{"b", "c", "a"} << "b";
        QTest::newRow("move out of range") << move << 0 << 5 << QStringList{"a", "b", "c"} << "b";
    }
    void currentFollowsItsTab() {
        QFETCH(QString, operation);
        QFETCH(int, argument1);
        QFETCH(int, argument2);
        QFETCH(QStringList, order);
        QFETCH(QString, current);
        TabList<int> tabs = listOf({"a", "b", "c"}, 1);
        if (operation == "insert")
            tabs.insert(argument1, "x", 9);
        else if (operation == "take")
            QCOMPARE(tabs.take(argument1).path, QStringList({"a", "b", "c"}).at(argument1));
        else
            tabs.move(argument1, argument2);
        QCOMPARE(tabs.paths(), order);
        QCOMPARE(tabs.at(tabs.current()).path, current);
        // Each tab keeps its own session.
        for (int i = 0; i < tabs.count(); ++i) {
            const QString &path = tabs.at(i).path;
            QCOMPARE(tabs.at(i).session, path == "x" ? 9 : int(path.at(0).unicode() - 'a'));
        }
    }

    void closingTheLastTabs() {
        TabList<int> tabs = listOf({"a", "b"}, 1);
        tabs.take(1); // the last one, current: the one before it takes over
        QCOMPARE(tabs.current(), 0);
        tabs.take(0);
        QCOMPARE(tabs.current(), -1);
        QVERIFY(tabs.isEmpty());
        tabs.insert(0, "n", 0);
        QCOMPARE(tabs.current(), 0);
    }

    // A rename or move of a note or of a folder above it changes its tabs, and only those
    // (a name that merely starts the same is another item).
    void pathsFollowMoves() {
        TabList<int> tabs =
            listOf({"/s/F/a.txt", "/s/F/G/b.txt", "/s/Fx/c.txt", "/s/F", "/s/d.txt"}, 0);
        QCOMPARE(tabs.followMove("/s/F", "/s/H/F2"), QList<int>({0, 1, 3}));
        QCOMPARE(tabs.paths(), QStringList({"/s/H/F2/a.txt", "/s/H/F2/G/b.txt", "/s/Fx/c.txt",
                                            "/s/H/F2", "/s/d.txt"}));
        QCOMPARE(tabs.followMove("/s/d.txt", "/s/e.txt"), QList<int>({4}));
        QCOMPARE(tabs.indexOf("/s/e.txt"), 4);
        QCOMPARE(tabs.indexOf("/s/d.txt"), -1);
        QCOMPARE(tabs.below("/s/H"), QList<int>({3, 1, 0}));
        QCOMPARE(tabs.below("/s/Fx/c.txt"), QList<int>({2}));
        QCOMPARE(tabs.below("/s/F"), QList<int>());
    }

    void closedTabsReopenNewestFirst() {
        ClosedTabs closed;
        QVERIFY(closed.isEmpty());
        closed.push("/s/a.txt", 0);
        closed.push("/s/F/b.txt", 3);
        closed.followMove("/s/F", "/s/G");
        const ClosedTabs::Closed last = closed.pop();
        QCOMPARE(last.path, QString("/s/G/b.txt"));
        QCOMPARE(last.index, 3);
        QCOMPARE(closed.pop().path, QString("/s/a.txt"));
        QVERIFY(closed.isEmpty());
        // Only the newest are kept.
        for (int i = 0; i < ClosedTabs::kKept + 5; ++i)
            closed.push(QString::number(i), i);
        int count = 0;
        QString oldest;
        while (!closed.isEmpty()) {
            oldest = closed.pop().path;
            ++count;
        }
        QCOMPARE(count, ClosedTabs::kKept);
        QCOMPARE(oldest, QString::number(5));
    }

    // What the start opens from the settings: the tabs only when they agree with the last
    // document (an older version that ran since stored only that), without missing notes.
    void restorableTabs_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("lastDocument");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<int>("shown");
        QTest::newRow("all there")
            << QStringList{"a", "b", "c"} << 1 << "b" << QStringList{"a", "b", "c"} << 1;
        QTest::newRow("a missing one is skipped")
            << QStringList{"a", "gone", "b", "c"} << 2 << "b" << QStringList{"a", "b", "c"} << 1;
        QTest::newRow("missing current: the next one")
            << QStringList{"a", "gone", "b"} << 1 << "gone" << QStringList{"a", "b"} << 1;
        QTest::newRow("missing last current: the one before")
            << QStringList{"a", "b", "gone"} << 2 << "gone" << QStringList{"a", "b"} << 1;
        QTest::newRow("twice listed")
            << QStringList{"a", "b", "a"} << 0 << "a" << QStringList{"a", "b"} << 0;
        QTest::newRow("one left") << QStringList{"a", "gone"} << 0 << "a" << QStringList{} << -1;
        QTest::newRow("one stored") << QStringList{"a"} << 0 << "a" << QStringList{} << -1;
        QTest::newRow("an older version changed the last document")
            << QStringList{"a", "b"} << 0 << "c" << QStringList{} << -1;
        QTest::newRow("current out of range")
            << QStringList{"a", "b"} << 5 << "a" << QStringList{} << -1;
        QTest::newRow("nothing stored") << QStringList{} << 0 << "a" << QStringList{} << -1;
    }
    void restorableTabs() {
        QFETCH(QStringList, stored);
        QFETCH(int, current);
        QFETCH(QString, lastDocument);
        QFETCH(QStringList, paths);
        QFETCH(int, shown);
        Preferences prefs;
        prefs.openTabs = stored;
        prefs.currentTab = current;
        prefs.lastDocument = lastDocument;
        const StoredTabs tabs =
            RestorableTabs(prefs, [](const QString &path) { return path != "gone"; });
        QCOMPARE(tabs.paths, paths);
        QCOMPARE(tabs.current, shown);
    }

    // The tabs survive the settings file, whatever the paths hold, in a section of their own
    // that a file without it does without.
    void storedInTheSettingsFile() {
        TemporaryHome home;
        const QString file = home.filePath(QStringLiteral("pref.ini"));
        const QStringList paths{"/home/u/UserFiles/a|b.txt", "/x/back\\slash\\", "/y/line\nbreak\r",
                                "/z/Заметка.rtf", "/z/\\n|"};
        Preferences prefs = Preferences::Load(file);
        QCOMPARE(*prefs.openTabs, QStringList());
        QCOMPARE(*prefs.currentTab, 0);
        // A single note changes nothing in a file without tabs.
        StoreTabs(prefs, {paths.at(0)}, 0);
        QVERIFY(!prefs.hasChanges());
        StoreTabs(prefs, paths, 3);
        prefs.lastDocument = paths.at(3);
        QVERIFY(prefs.Save(file));
        const Preferences loaded = Preferences::Load(file);
        QCOMPARE(*loaded.openTabs, paths);
        QCOMPARE(*loaded.currentTab, 3);
        QCOMPARE(RestorableTabs(loaded, [](const QString &) { return true; }).paths, paths);

        // One note left: the section says nothing, and the last document alone is stored.
        StoreTabs(prefs, {paths.at(0)}, 0);
        QVERIFY(prefs.Save(file));
        QCOMPARE(*Preferences::Load(file).openTabs, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTabList)
#include "tst_tablist.moc"
