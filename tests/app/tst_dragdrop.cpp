#include "app/form1.h"
#include "dragevents.h"
#include "messagerecorder.h"
#include "platform/fileoperation.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/storetreeview.h"
#include "store/ui/treenodes.h"
#include "storenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <optional>

// Moving and copying items by dropping them on the tree, as the main window does it: the tree
// and the disk after each kind of drop, the messages, the open document following its item,
// and the folders that open while dragging.
class TstDragDrop : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void drops_data();
    void drops();
    void openDocumentFollows_data();
    void openDocumentFollows();
    void restingOpensUnlistedFolder_data();
    void restingOpensUnlistedFolder();
    void realDropMenu();

private:
    void start();
    StoreTreeView *view() const { return qobject_cast<StoreTreeView *>(m_form->TreeView1()); }
    QTreeWidgetItem *node(const QString &relative);
    QPoint pointOf(QTreeWidgetItem *item);
    QPoint emptySpace();
    void dragOver(const QMimeData *data, const QPoint &at);
    void dropAt(const QMimeData *data, const QPoint &at);
    QMimeData *dataFor(const QString &what);

    std::optional<TemporaryHome> m_home;
    std::optional<QTemporaryDir> m_outside;
    std::unique_ptr<Form1> m_form;
    std::optional<MessageRecorder> m_messages;
};

void TstDragDrop::init() {
    m_home.emplace();
    m_outside.emplace();
    m_messages.emplace();
    for (const char *file : {"A/doc.rtf", "A/sub/x.txt", "B/y.txt", "B/z.txt", "C/y.txt"})
        writeFile(UserFilesFolder() + QLatin1String(file), "text");
    writeFile(m_outside->filePath(QStringLiteral("note.txt")), "outside");
}

void TstDragDrop::cleanup() {
    m_form.reset();
    m_messages.reset();
    m_outside.reset();
    m_home.reset();
}

void TstDragDrop::start() {
    m_form = std::make_unique<Form1>();
    QVERIFY(m_form->Form_Load());
    m_form->resize(900, 700);
    QVERIFY(view());
}

QTreeWidgetItem *TstDragDrop::node(const QString &relative) {
    return NodeOfStoreItem(m_form->TreeView1(), relative);
}

QPoint TstDragDrop::pointOf(QTreeWidgetItem *item) {
    m_form->TreeView1()->scrollToItem(item);
    return m_form->TreeView1()->visualItemRect(item).center();
}

QPoint TstDragDrop::emptySpace() {
    const QWidget *viewport = m_form->TreeView1()->viewport();
    const QPoint below(10, viewport->height() - 3);
    return m_form->TreeView1()->itemAt(below) ? QPoint() : below;
}

void TstDragDrop::dragOver(const QMimeData *data, const QPoint &at) {
    SendDragOver(m_form->TreeView1()->viewport(), data, at);
}

void TstDragDrop::dropAt(const QMimeData *data, const QPoint &at) {
    SendDrop(m_form->TreeView1()->viewport(), data, at);
}

// "A/doc.rtf": a drag of that node started in the tree; "root" the root node's key; "text:" or
// "url:" a drop from another program naming a file outside the store ("outside:note.txt"), one
// of the program folder ("program:pref.ini") or a path as it is; "urls:" two files at once.
QMimeData *TstDragDrop::dataFor(const QString &what) {
    const auto path = [this](QString p) {
        if (p.startsWith(QLatin1String("outside:")))
            return m_outside->filePath(p.mid(8));
        if (p.startsWith(QLatin1String("program:")))
            return ProgramFolder() + p.mid(8);
        return p;
    };
    if (what.startsWith(QLatin1String("text:"))) {
        auto *data = new QMimeData;
        data->setText(path(what.mid(5)));
        return data;
    }
    if (what.startsWith(QLatin1String("url:"))) {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path(what.mid(4)))});
        return data;
    }
    if (what == QLatin1String("urls:")) {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_outside->filePath(QStringLiteral("note.txt"))),
                       QUrl::fromLocalFile(m_outside->filePath(QStringLiteral("other.txt")))});
        return data;
    }
    if (what == QLatin1String("root")) {
        // The root is never dragged; its key dropped as text names the store folder itself.
        QTreeWidgetItem *root = node(QString());
        if (view()->startDragOf(root))
            return nullptr;
        auto *data = new QMimeData;
        data->setText(NodeKey(root));
        return data;
    }
    return view()->startDragOf(node(what));
}

void TstDragDrop::drops_data() {
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("over");   // the node under the drop point; "" for empty space
    QTest::addColumn<QString>("target"); // the drop highlight before the drop
    QTest::addColumn<bool>("taken");     // false: refused as the drag enters, no target shown
    QTest::addColumn<int>("choice");     // the drop menu's answer; -1: no menu may show
    QTest::addColumn<QStringList>("there");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("nodes"); // store-relative keys the tree must hold
    QTest::addColumn<QString>("message");

    const int move = FO_MOVE;
    const int copy = FO_COPY;
    const QString circular = QStringLiteral("3|Quillo|Can't create circular relations");
    QTest::newRow("move onto a folder")
        << "A/doc.rtf"
        << "B"
        << "B" << true << move << QStringList{"B/doc.rtf"} << QStringList{"A/doc.rtf"}
        << QStringList{"B/doc.rtf"} << "";
    QTest::newRow("copy onto a document: into its folder")
        << "A/doc.rtf"
        << "B/y.txt"
        << "B" << true << copy << QStringList{"B/doc.rtf", "A/doc.rtf"} << QStringList{}
        << QStringList{"B/doc.rtf", "A/doc.rtf"} << "";
    QTest::newRow("move a folder with everything in it")
        << "A"
        << "C"
        << "C" << true << move << QStringList{"C/A/sub/x.txt", "C/A/doc.rtf"} << QStringList{"A"}
        << QStringList{"C/A/", "C/A/sub/", "C/A/doc.rtf"} << "";
    QTest::newRow("copy a folder: listed when opened")
        << "A"
        << "C"
        << "C" << true << copy << QStringList{"C/A/sub/x.txt", "A/sub/x.txt"} << QStringList{}
        << QStringList{"C/A/", "A/sub/x.txt"} << "";
    QTest::newRow("empty space") << "A/doc.rtf"
                                 << ""
                                 << "B" << true << -1 << QStringList{"A/doc.rtf"}
                                 << QStringList{"B/doc.rtf"} << QStringList{"A/doc.rtf"} << "";
    QTest::newRow("menu dismissed") << "A/doc.rtf"
                                    << "B"
                                    << "B" << true << 0 << QStringList{"A/doc.rtf"}
                                    << QStringList{"B/doc.rtf"} << QStringList{"A/doc.rtf"} << "";
    QTest::newRow("into its own folder") << "A/doc.rtf"
                                         << "A"
                                         << "A" << true << move << QStringList{"A/doc.rtf"}
                                         << QStringList{} << QStringList{"A/doc.rtf"} << "";
    QTest::newRow("folder into itself")
        << "A"
        << "A"
        << "A" << true << move << QStringList{"A/sub/x.txt"} << QStringList{"A/A"}
        << QStringList{"A/", "A/sub/"} << circular;
    QTest::newRow("folder below itself")
        << "A"
        << "A/sub/x.txt"
        << "A/sub" << true << move << QStringList{"A/sub/x.txt"} << QStringList{"A/sub/A"}
        << QStringList{"A/", "A/sub/x.txt"} << circular;
    QTest::newRow("name taken") << "B/y.txt"
                                << "C"
                                << "C" << true << move << QStringList{"B/y.txt", "C/y.txt"}
                                << QStringList{} << QStringList{"B/y.txt", "C/y.txt"}
                                << QStringLiteral("2|Quillo|В папке уже есть «y.txt»");
    QTest::newRow("outside path as text, moved")
        << "text:outside:note.txt"
        << "B"
        << "B" << true << move << QStringList{"B/note.txt"} << QStringList{}
        << QStringList{"B/note.txt"} << "";
    QTest::newRow("outside file address, copied")
        << "url:outside:note.txt"
        << "B/z.txt"
        << "B" << true << copy << QStringList{"B/note.txt"} << QStringList{}
        << QStringList{"B/note.txt"} << "";
    // Refused as the drag enters: no target is shown and no menu asks what to do.
    QTest::newRow("the program's own file")
        << "text:program:pref.ini"
        << "B"
        << "B" << false << -1 << QStringList{} << QStringList{"B/pref.ini"} << QStringList{} << "";
    QTest::newRow("the program's own file as an address")
        << "url:program:pref.ini"
        << "B"
        << "B" << false << -1 << QStringList{} << QStringList{"B/pref.ini"} << QStringList{} << "";
    QTest::newRow("the store folder itself") << "text:program:UserFiles/"
                                             << "B"
                                             << "B" << false << -1 << QStringList{"A/doc.rtf"}
                                             << QStringList{"B/UserFiles"} << QStringList{} << "";
    QTest::newRow("the root node") << "root"
                                   << "B"
                                   << "B" << false << -1 << QStringList{"A/doc.rtf"}
                                   << QStringList{"B/UserFiles"} << QStringList{} << "";
    QTest::newRow("a link from outside")
        << "text:outside:link.txt"
        << "B"
        << "B" << false << -1 << QStringList{} << QStringList{"B/link.txt"} << QStringList{} << "";
    QTest::newRow("a link's address")
        << "url:outside:link.txt"
        << "B"
        << "B" << false << -1 << QStringList{} << QStringList{"B/link.txt"} << QStringList{} << "";
    QTest::newRow("several files")
        << "urls:"
        << "B"
        << "B" << true << -1 << QStringList{} << QStringList{"B/note.txt"} << QStringList{}
        << QStringLiteral("1|Quillo|Перетащите в дерево один файл или одну папку");
    QTest::newRow("text that names nothing")
        << "text:hello"
        << "B"
        << "B" << false << -1 << QStringList{} << QStringList{"B/hello"} << QStringList{} << "";
}

void TstDragDrop::drops() {
    QFETCH(QString, dragged);
    QFETCH(QString, over);
    QFETCH(QString, target);
    QFETCH(bool, taken);
    QFETCH(int, choice);
    QFETCH(QStringList, there);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, nodes);
    QFETCH(QString, message);
    writeFile(ProgramFolder() + QStringLiteral("pref.ini"), "");
    QVERIFY(QFile::link(m_outside->filePath(QStringLiteral("note.txt")),
                        m_outside->filePath(QStringLiteral("link.txt"))));
    start();
    bool asked = false;
    view()->setDropMenu([&](const QPoint &) {
        asked = true;
        return qMax(choice, 0);
    });
    node(QStringLiteral("A/sub/x.txt")); // open the folders that may be dropped on
    node(QStringLiteral("B/y.txt"));
    std::unique_ptr<QMimeData> data(dataFor(dragged));
    QVERIFY(data);

    QTreeWidgetItem *targetNode = node(target);
    QTreeWidgetItem *before = DropHighlight(m_form->TreeView1());
    dragOver(data.get(), pointOf(over.isEmpty() ? targetNode : node(over)));
    QCOMPARE(DropHighlight(m_form->TreeView1()), taken ? targetNode : before);
    const QPoint at = over.isEmpty() ? emptySpace() : pointOf(node(over));
    QVERIFY(!at.isNull());
    dropAt(data.get(), at);

    QCOMPARE(asked, choice >= 0);
    // A refused drag never arrives: the open document stays marked.
    QCOMPARE(DropHighlight(m_form->TreeView1()), taken ? nullptr : before);
    QCOMPARE(m_messages->summaries(), message.isEmpty() ? QStringList() : QStringList{message});
    for (const QString &item : there)
        QVERIFY2(QFileInfo::exists(UserFilesFolder() + item), qPrintable(item));
    for (const QString &item : gone)
        QVERIFY2(!QFileInfo::exists(UserFilesFolder() + item), qPrintable(item));
    // Every node's key is its item's path; a moved node is no longer at its old place.
    for (const QString &key : nodes)
        QVERIFY2(FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + key), qPrintable(key));
    for (const QString &item : gone) {
        QVERIFY(!FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + item));
        QVERIFY(!FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + item + '/'));
    }
    // Once the menu was asked, the target is open and its rows show what is in it.
    if (choice > 0) {
        QVERIFY(targetNode->isExpanded());
        for (const QString &key : nodes) {
            const QString item = key.endsWith(u'/') ? key.chopped(1) : key;
            if (item.section(u'/', 0, -2) != target)
                continue;
            QTreeWidgetItem *shown = FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + key);
            QVERIFY2(m_form->TreeView1()->visualItemRect(shown).height() > 0, qPrintable(key));
        }
    }
    if (dragged.startsWith(QLatin1String("text:outside")) && choice == FO_MOVE)
        QVERIFY(!QFileInfo::exists(m_outside->filePath(QStringLiteral("note.txt"))));
    if (dragged.startsWith(QLatin1String("url:")))
        QVERIFY(QFileInfo::exists(m_outside->filePath(QStringLiteral("note.txt"))));
}

void TstDragDrop::openDocumentFollows_data() {
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("openAfter");
    QTest::addColumn<QString>("copyAt");
    QTest::newRow("the document moved") << "A/sub/x.txt" << int(FO_MOVE) << "B/x.txt"
                                        << "";
    QTest::newRow("a folder above it moved") << "A" << int(FO_MOVE) << "B/A/sub/x.txt"
                                             << "";
    QTest::newRow("a folder above it copied") << "A" << int(FO_COPY) << "A/sub/x.txt"
                                              << "B/A/sub/x.txt";
}

// The open document is saved before its item moves or is copied, and then goes on being the
// document at its new place: its path, the labels and the keys below the moved folder.
void TstDragDrop::openDocumentFollows() {
    QFETCH(QString, dragged);
    QFETCH(int, operation);
    QFETCH(QString, openAfter);
    QFETCH(QString, copyAt);
    start();
    const QString opened = UserFilesFolder() + QStringLiteral("A/sub/x.txt");
    QTreeWidgetItem *docNode = node(QStringLiteral("A/sub/x.txt"));
    m_form->setCurrentDocumentPath(opened);
    QVERIFY(m_form->LoadFileNow(opened, true));
    TypeOver(m_form->TXT(), QStringLiteral("edited before the drop"));
    view()->setDropMenu([operation](const QPoint &) { return operation; });

    std::unique_ptr<QMimeData> data(dataFor(dragged));
    dragOver(data.get(), pointOf(node(QStringLiteral("B"))));
    dropAt(data.get(), pointOf(node(QStringLiteral("B"))));
    QVERIFY(m_messages->messages.isEmpty());

    const QString now = UserFilesFolder() + openAfter;
    QCOMPARE(m_form->currentDocumentPath(), now);
    QCOMPARE(m_form->Label3()->text(), QStringLiteral("UserFiles/") + openAfter);
    QCOMPARE(m_form->SepTop()->text(), QStringLiteral("x.txt"));
    QCOMPARE(readFile(now), QByteArray("edited before the drop"));
    if (!copyAt.isEmpty())
        QCOMPARE(readFile(UserFilesFolder() + copyAt), QByteArray("edited before the drop"));
    if (operation == FO_MOVE) {
        // The same node, with the keys of its new place all the way down.
        QCOMPARE(NodeKey(docNode), now);
        for (QTreeWidgetItem *n = docNode->parent(); n; n = n->parent())
            QCOMPARE(NodeKey(n), ProgramFolder() + TreePath(n) + QLatin1Char('/'));
        QVERIFY(!QFileInfo::exists(opened));
    }

    // Later edits go to the new place, never back to the old one.
    TypeOver(m_form->TXT(), QStringLiteral("edited after the drop"));
    QVERIFY(m_form->SaveCurrentDocument());
    QCOMPARE(readFile(now), QByteArray("edited after the drop"));
    if (operation == FO_MOVE)
        QVERIFY(!QFileInfo::exists(opened));
}

void TstDragDrop::restingOpensUnlistedFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("listedBefore");
    QTest::addColumn<QString>("passedOver"); // the row the pointer was on at 0 ms, if any
    QTest::addColumn<int>("arrivedAt");      // when the pointer reached the folder's row (ms)
    QTest::addColumn<int>("tickAt");         // when Timer3 ticks (ms)
    QTest::addColumn<bool>("opens");
    QTest::newRow("rested the whole interval: opens") << "B" << false << "" << 0 << 800 << true;
    QTest::newRow("listed, two items: stays closed") << "B" << true << "" << 0 << 800 << false;
    QTest::newRow("reached just before the tick: stays closed")
        << "B" << false << "A" << 700 << 800 << false;
    QTest::newRow("passed others, then rested: opens")
        << "B" << false << "A" << 700 << 1500 << true;
    QTest::newRow("the dragged folder itself: stays closed")
        << "C" << false << "" << 0 << 800 << false;
}

// While a drag rests over a collapsed folder for the whole interval of Timer3, the folder opens
// when it has not been listed; rows do not move under a pointer that only passes by, and the
// dragged folder stays as it is.
void TstDragDrop::restingOpensUnlistedFolder() {
    QFETCH(QString, folder);
    QFETCH(bool, listedBefore);
    QFETCH(QString, passedOver);
    QFETCH(int, arrivedAt);
    QFETCH(int, tickAt);
    QFETCH(bool, opens);
    start();
    qint64 now = 0;
    view()->setClock([&now] { return now; });
    QTreeWidgetItem *target = node(folder);
    if (listedBefore) {
        target->setExpanded(true);
        target->setExpanded(false);
    }
    QCOMPARE(target->isExpanded(), false);

    // The dragged folder stays closed as the drag starts.
    QTreeWidgetItem *dragged = node(QStringLiteral("C"));
    std::unique_ptr<QMimeData> data(view()->startDragOf(dragged));
    QVERIFY(!dragged->isExpanded());
    QTimer *timer3 = view()->Timer3();
    QCOMPARE(timer3->interval(), 800);
    QVERIFY(timer3->isActive());

    if (!passedOver.isEmpty())
        dragOver(data.get(), pointOf(node(passedOver)));
    now = arrivedAt;
    dragOver(data.get(), pointOf(target));
    QVERIFY(timer3->isActive());
    now = tickAt;
    QMetaObject::invokeMethod(timer3, "timeout");
    QCOMPARE(target->isExpanded(), opens);
    if (opens)
        QCOMPARE(target->childCount(), 2);
}

// The drop menu offers the two operations at the pointer; its choice runs.
void TstDragDrop::realDropMenu() {
    start();
    QStringList captions;
    QTimer::singleShot(0, [&captions] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *a : menu->actions())
            captions.append(a->text());
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    std::unique_ptr<QMimeData> data(dataFor(QStringLiteral("A/doc.rtf")));
    dragOver(data.get(), pointOf(node(QStringLiteral("B"))));
    dropAt(data.get(), pointOf(node(QStringLiteral("B"))));
    QCOMPARE(captions, (QStringList{"Перемстить", "Копировать"}));
    QVERIFY(QFileInfo::exists(UserFilesFolder() + QStringLiteral("B/doc.rtf")));
    QVERIFY(QFileInfo::exists(UserFilesFolder() + QStringLiteral("A/doc.rtf")));
}

QTEST_MAIN(TstDragDrop)
#include "tst_dragdrop.moc"
