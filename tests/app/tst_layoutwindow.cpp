#include "app/about.h"
#include "app/form1.h"
#include "app/layoutcommands.h"
#include "app/traycommands.h"
#include "editor/ui/editorcommands.h"
#include "layout/ui/trayicon.h"
#include "layout/weblinks.h"
#include "palette/ui/form4.h"
#include "palette/ui/palettecommands.h"
#include "settings/inifile.h"
#include "settings/twips.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "widgets/glintbutton.h"

#include "messagerecorder.h"
#include "pixels.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

namespace {

QString pref(const QString &section, const QString &key) {
    return ReadIniValue(PrefIniPath(), section, key, QStringLiteral("<missing>"));
}

// A mouse event straight to a widget, at a point of its own.
void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPointF at,
           Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QWidget *stripButton(Form1 &form, const char *name) {
    return form.Picture1()->findChild<QWidget *>(QLatin1String(name));
}

} // namespace

class TestLayoutWindow : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    std::optional<MessageRecorder> messages;
    QList<QUrl> opened;

private slots:
    void init() {
        home.emplace();
        opened.clear();
        messages.emplace(QMessageBox::No);
        TrayIcon::setAvailability({});
    }
    void cleanup() {
        messages.reset();
        TrayIcon::setAvailability({});
        home.reset();
    }

    // The stored layout comes back through the switch, which places the frame 30 below the
    // horizontal bar and the strip at the left of the bar's row, and applies it to the controls.
    void horizontalLayoutFromStoredBar() {
        WriteIniValue(PrefIniPath(), "Form", "Interface", "True");
        WriteIniValue(PrefIniPath(), "SepTop", "Top", "2000");
        Form1 form;
        QVERIFY(form.Form_Load());
        const MainLayoutState &s = form.layoutCommands()->layoutState();
        QCOMPARE(s.layout, InterfaceLayout::Horizontal);
        QCOMPARE(s.frame.top, 2435.0);
        QCOMPARE(s.strip.left, 60.0);
        QCOMPARE(s.strip.top, 2010.0);
        const double tpp = TwipsPerPixel(form.screen());
        QCOMPARE(form.Frame1()->y(), TwipsToPixels(2435, tpp));
        QCOMPARE(form.Picture1()->pos(), QPoint(TwipsToPixels(60, tpp), TwipsToPixels(2010, tpp)));
        QVERIFY(form.SepTop()->isVisible());
        QVERIFY(!form.SepLeft()->isVisible());
        QVERIFY(form.menus().mnuGortInterf->isChecked());
        QVERIFY(!form.menus().mnuVertInterf->isChecked());
        // The path label stays inside the frame, below the editor.
        QVERIFY(form.Label3()->geometry().bottom() < form.Frame1()->height());
        QVERIFY(form.Label3()->y() >= form.TXT()->geometry().bottom());
    }

    // The layout items: the unticked one switches and stores the layout; the ticked one does
    // nothing.
    void layoutItemsSwitch() {
        Form1 form;
        QVERIFY(form.Form_Load());
        QCOMPARE(form.layoutCommands()->layoutState().layout, InterfaceLayout::Vertical);
        QVERIFY(form.SepLeft()->isVisible() && !form.SepTop()->isVisible());
        form.menus().mnuVertInterf->trigger();
        QCOMPARE(form.layoutCommands()->layoutState().layout, InterfaceLayout::Vertical);
        QVERIFY(form.menus().mnuVertInterf->isChecked());
        form.menus().mnuGortInterf->trigger();
        QCOMPARE(form.layoutCommands()->layoutState().layout, InterfaceLayout::Horizontal);
        QCOMPARE(pref("Form", "Interface"), QString("True"));
        QVERIFY(form.SepTop()->isVisible() && !form.SepLeft()->isVisible());
        form.menus().mnuVertInterf->trigger();
        QCOMPARE(form.layoutCommands()->layoutState().layout, InterfaceLayout::Vertical);
        QCOMPARE(pref("Form", "Interface"), QString("False"));
    }

    // A drag clamps at its limits as it goes and is stored only when the button is released.
    void dragStoresOnRelease() {
        Form1 form;
        QVERIFY(form.Form_Load());
        QWidget *bar = form.SepLeft();
        const double tpp = TwipsPerPixel(form.screen());
        mouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, {2, 20}, Qt::LeftButton);
        mouse(bar, QEvent::MouseMove, Qt::NoButton, {-2000, 20}, Qt::LeftButton);
        QCOMPARE(form.layoutCommands()->layoutState().sepLeft.left, 300.0);
        QCOMPARE(bar->x(), TwipsToPixels(300, tpp));
        QCOMPARE(pref("SepLeft", "Left"), QString("<missing>"));
        mouse(bar, QEvent::MouseMove, Qt::NoButton, {9000, 20}, Qt::LeftButton);
        const double right = form.layoutCommands()->layoutState().clientWidth - 105 - 300;
        QCOMPARE(form.layoutCommands()->layoutState().sepLeft.left, right);
        QCOMPARE(pref("SepLeft", "Left"), QString("<missing>"));
        mouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, {9000, 20}, Qt::NoButton);
        QCOMPARE(pref("SepLeft", "Left"), RealToIni(right));
        // A move without the left button moves nothing.
        mouse(bar, QEvent::MouseMove, Qt::NoButton, {-2000, 20}, Qt::RightButton);
        QCOMPARE(form.layoutCommands()->layoutState().sepLeft.left, right);
    }

    // Two right clicks on a bar within 500 ms send it to the far edge; a double-click brings it
    // back to the middle. Nothing of it is stored.
    void rightDoubleClickOnBar_data() {
        QTest::addColumn<int>("secondPressAt");
        QTest::addColumn<bool>("atFarEdge");
        QTest::newRow("quick") << 300 << true;
        QTest::newRow("slow") << 550 << false;
    }
    void rightDoubleClickOnBar() {
        QFETCH(int, secondPressAt);
        QFETCH(bool, atFarEdge);
        Form1 form;
        QVERIFY(form.Form_Load());
        qint64 now = 1000;
        form.layoutCommands()->setClock([&now] { return now; });
        QWidget *bar = form.SepLeft();
        const double before = form.layoutCommands()->layoutState().sepLeft.left;
        mouse(bar, QEvent::MouseButtonPress, Qt::RightButton, {2, 20}, Qt::RightButton);
        now += 100;
        mouse(bar, QEvent::MouseButtonRelease, Qt::RightButton, {2, 20}, Qt::NoButton);
        now = 1000 + secondPressAt;
        // Qt reports a quick second press as a double-click.
        mouse(bar, QEvent::MouseButtonDblClick, Qt::RightButton, {2, 20}, Qt::RightButton);
        now += 50;
        mouse(bar, QEvent::MouseButtonRelease, Qt::RightButton, {2, 20}, Qt::NoButton);
        const MainLayoutState &s = form.layoutCommands()->layoutState();
        QCOMPARE(s.sepLeft.left, atFarEdge ? s.clientWidth - 105 : before);
        if (!atFarEdge)
            return;
        // A left double-click while the right click is still counted does nothing...
        now += 100;
        mouse(bar, QEvent::MouseButtonPress, Qt::RightButton, {2, 20}, Qt::RightButton);
        mouse(bar, QEvent::MouseButtonRelease, Qt::RightButton, {2, 20}, Qt::NoButton);
        mouse(bar, QEvent::MouseButtonDblClick, Qt::LeftButton, {2, 20}, Qt::LeftButton);
        QCOMPARE(s.sepLeft.left, s.clientWidth - 105);
        // ...once the window has passed it brings the bar to the middle.
        now += 600;
        mouse(bar, QEvent::MouseButtonDblClick, Qt::LeftButton, {2, 20}, Qt::LeftButton);
        QCOMPARE(s.sepLeft.left, s.clientWidth / 2);
        QCOMPARE(pref("SepLeft", "Left"), QString("<missing>"));
    }

    // A double-click on the frame enlarges the editor over the tree; a second one restores it.
    void frameDoubleClickEnlarges() {
        Form1 form;
        QVERIFY(form.Form_Load());
        const QRect normal = form.Frame1()->geometry();
        mouse(form.Frame1(), QEvent::MouseButtonDblClick, Qt::LeftButton, {5, 5}, Qt::LeftButton);
        QCOMPARE(form.layoutCommands()->layoutState().frame.left, 30.0);
        QVERIFY(form.Frame1()->geometry().contains(form.TreeView1()->geometry().center()));
        mouse(form.Frame1(), QEvent::MouseButtonDblClick, Qt::LeftButton, {5, 5}, Qt::LeftButton);
        QCOMPARE(form.Frame1()->geometry(), normal);
    }

    // The enlarged editor hides what it lies over: nothing of the tree shows through its
    // caption, toolbar or path strip, in either layout.
    void enlargedEditorHidesTheTree_data() {
        QTest::addColumn<QString>("horizontal");
        QTest::newRow("vertical") << "False";
        QTest::newRow("horizontal") << "True";
    }
    void enlargedEditorHidesTheTree() {
        QFETCH(QString, horizontal);
        WriteIniValue(PrefIniPath(), "Form", "Interface", horizontal);
        Form1 form;
        QVERIFY(form.Form_Load());
        // A colour the frame never has under it (the client area and with it the tree), the
        // frame in a plain one.
        QWidget *client = form.centralWidget();
        QPalette loud = client->palette();
        loud.setColor(QPalette::Window, QColor(255, 0, 255));
        loud.setColor(QPalette::Base, QColor(255, 0, 255));
        client->setPalette(loud);
        client->setAutoFillBackground(true);
        QPalette plain = form.Frame1()->palette();
        plain.setColor(QPalette::Window, QColor(200, 200, 200));
        plain.setColor(QPalette::Base, QColor(255, 255, 255));
        form.Frame1()->setPalette(plain);
        form.layoutCommands()->Frame1_DblClick();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Frame1()->geometry().contains(form.TreeView1()->geometry()));
        const QImage shot = client->grab().toImage();
        QCOMPARE(PixelsOfColour(shot, form.Frame1()->geometry(), QColor(255, 0, 255)), 0);
    }

    // With a narrow tree the button strip's buttons take their clicks, and the path label
    // keeps off them.
    void narrowTreeKeepsTheStripReachable_data() {
        QTest::addColumn<QString>("bar");
        QTest::newRow("300") << "300";
        QTest::newRow("1500") << "1500";
    }
    void narrowTreeKeepsTheStripReachable() {
        QFETCH(QString, bar);
        WriteIniValue(PrefIniPath(), "SepLeft", "Left", bar);
        Form1 form;
        QVERIFY(form.Form_Load());
        QWidget *client = form.centralWidget();
        for (const char *name :
             {"GlintButton1", "GlintButton2", "GlintButton3", "GlintButton4", "GlintButton5"}) {
            QWidget *button = stripButton(form, name);
            QVERIFY(button);
            const QPoint centre = button->mapTo(client, button->rect().center());
            QWidget *hit = client->childAt(centre);
            QVERIFY2(hit == button || button->isAncestorOf(hit),
                     qPrintable(QString("%1 under %2").arg(name, hit ? hit->objectName() : "")));
        }
        const QRect label(form.Label3()->mapTo(client, QPoint(0, 0)), form.Label3()->size());
        QVERIFY(!label.intersects(form.Picture1()->geometry()));
    }

    // Minimizing hides the window into the tray where the desktop has one; the tray's left
    // click brings it back in the normal state. Without a tray it only minimizes.
    void minimizeToTray_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    void minimizeToTray() {
        QFETCH(bool, tray);
        TrayIcon::setAvailability([tray] { return tray; });
        Form1 form;
        QVERIFY(form.Form_Load());
        QCOMPARE(form.trayCommands()->trayIcon() != nullptr, tray);
        if (tray)
            QCOMPARE(form.trayCommands()->trayIcon()->toolTip(), QString("Quillo DEMO"));
        form.showMinimized();
        QVERIFY(form.isMinimized());
        QTRY_COMPARE(form.isVisible(), !tray);
        QTest::qWait(20);
        QCOMPARE(form.isVisible(), !tray);
        // The selection panel waits while the window is not in the normal state.
        form.statusPanel(2)->setText("unchanged");
        form.editorCommands()->Timer1_Timer();
        QCOMPARE(form.statusPanel(2)->text(), QString("unchanged"));
        form.trayCommands()->TrayIcon_LeftClick();
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized() && !form.isMaximized());
        form.editorCommands()->Timer1_Timer();
        QCOMPARE(form.statusPanel(2)->text(), QString("0 Selected "));
    }

    // "Visible" = "False" starts in the tray, but only where there is a tray to come back from.
    // A close while hidden in the tray stores it minimized and hidden; the next start hides
    // it again.
    void startsHiddenOnlyWithTray_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("state");
        QTest::newRow("tray") << true << "0";
        QTest::newRow("tray, minimized") << true << "1";
        QTest::newRow("no tray") << false << "0";
        QTest::newRow("no tray, minimized") << false << "1";
    }
    void startsHiddenOnlyWithTray() {
        QFETCH(bool, tray);
        QFETCH(QString, state);
        TrayIcon::setAvailability([tray] { return tray; });
        WriteIniValue(PrefIniPath(), "Form", "Visible", "False");
        WriteIniValue(PrefIniPath(), "Form", "MinOrNorm", state);
        Form1 form;
        QVERIFY(form.Form_Load());
        QTest::qWait(20);
        QCOMPARE(form.isVisible(), !tray);
        form.close();
        QCOMPARE(pref("Form", "Visible"), tray ? QString("False") : QString("True"));
        QCOMPARE(pref("Form", "MinOrNorm"), state);
    }

    // The tray's right click asks; No leaves everything, Yes closes with the note saved.
    void trayRightClickAsksToClose() {
        TrayIcon::setAvailability([] { return true; });
        writeFile(home->filePath("UserFiles/note.txt"), "old");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", UserFilesFolder() + "note.txt");
        Form1 form;
        QVERIFY(form.Form_Load());
        QCOMPARE(form.TXT()->toPlainText(), QString("old"));
        TypeOver(form.TXT(), "new");
        messages->answer = QMessageBox::No;
        form.trayCommands()->TrayIcon_RightClick();
        QCOMPARE(messages->summaries(),
                 QStringList{
                     QStringLiteral("%1|Quillo|Close program ?").arg(int(QMessageBox::Question))});
        QCOMPARE(messages->messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(readFile(home->filePath("UserFiles/note.txt")), QByteArray("old"));
        QCOMPARE(pref("Form", "MinOrNorm"), QString("<missing>"));
        messages->answer = QMessageBox::Yes;
        form.trayCommands()->TrayIcon_RightClick();
        QCOMPARE(readFile(home->filePath("UserFiles/note.txt")), QByteArray("new"));
        QCOMPARE(pref("Form", "MinOrNorm"), QString("0"));
        QVERIFY(!form.isVisible());
    }

    // Panel 4 shows the web address with its tooltip and opens it; the other panels open nothing.
    void statusBarAddress() {
        Form1 form;
        QVERIFY(form.Form_Load());
        form.trayCommands()->setWebAddressOpener([this](const QUrl &url) { opened << url; });
        QLabel *panel = form.statusPanel(3);
        QCOMPARE(panel->text(), ProgramWebAddress());
        QCOMPARE(panel->toolTip(),
                 QString("посетите мой сат, там вы найдете много полезных программ"));
        const double tpp = TwipsPerPixel();
        QVERIFY(panel->minimumSizeHint().width() >= TwipsToPixels(2000, tpp));
        for (int i : {1, 2, 3, 5})
            form.trayCommands()->StatusBar1_PanelClick(i);
        QVERIFY(opened.isEmpty());
        mouse(panel, QEvent::MouseButtonPress, Qt::LeftButton, {3, 3}, Qt::LeftButton);
        mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton, {3, 3}, Qt::NoButton);
        QCOMPARE(opened, QList<QUrl>{QUrl(ProgramWebAddress())});
    }

    // The strip's colour button opens the palette for the open document's item: the pick
    // colours that item and the target goes back to the text.
    void paletteForTreeItem() {
        writeFile(home->filePath("UserFiles/note.txt"), "text");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", UserFilesFolder() + "note.txt");
        Form1 form;
        QVERIFY(form.Form_Load());
        QWidget *button = stripButton(form, "GlintButton5");
        QVERIFY(button && button->isEnabled());
        QCOMPARE(button->toolTip(), QString("Изменить цвет"));
        form.paletteCommands()->GlintButton5_Click();
        QCOMPARE(button->toolTip(), QString("Изменить  цвет"));
        Form4 *palette = form.paletteCommands()->palette();
        QVERIFY(palette && palette->isVisible());
        // 3360 x 720 twips, the lower row as high as the desktop's font needs.
        QCOMPARE(palette->width(), TwipsToPixels(3360, TwipsPerPixel()));
        QVERIFY(palette->height() >= TwipsToPixels(720, TwipsPerPixel()));
        palette->Picture1_MouseMove({216, 24});
        QCOMPARE(palette->Label1()->text(), QString("As Long: 4227327"));
        palette->Picture1_Click();
        QTreeWidgetItem *node = DropHighlight(form.TreeView1());
        QVERIFY(node);
        QCOMPARE(node->foreground(0).color(), QColor(255, 128, 64));
        QCOMPARE(form.paletteCommands()->paletteTarget(), PaletteTarget::Text);
        QCOMPARE(button->toolTip(), QString("Изменить цвет"));
        QTRY_VERIFY(
            !form.paletteCommands()->palette()); // "Автоматически прятаться" is ticked at first
        QCOMPARE(form.paletteCommands()->lastChosenColour(),
                 quint32(0)); // the text's colour is untouched
    }

    // For the text: the pick colours the selection and becomes the colour button's colour;
    // with the check box unticked the palette stays for more picks, and the box survives a
    // restart.
    void paletteForText() {
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            form.TXT()->setPlainText("colour me");
            form.TXT()->selectAll();
            form.paletteCommands()->ShowPalette();
            QPointer<Form4> palette = form.paletteCommands()->palette();
            QVERIFY(palette && palette->isVisible());
            QCOMPARE(form.paletteCommands()->paletteTarget(), PaletteTarget::Text);
            palette->Check1()->setChecked(false);
            palette->Picture1_MouseMove({40, 8}); // (128, 0, 0)
            palette->Picture1_Click();
            palette->Picture1_MouseMove({40, 24}); // (255, 0, 0)
            palette->Picture1_Click();
            QVERIFY(palette);
            QCOMPARE(form.TXT()->textCursor().charFormat().foreground().color(), QColor(255, 0, 0));
            QCOMPARE(form.paletteCommands()->lastChosenColour(), quint32(255));
            palette->close();
            QTRY_VERIFY(!palette);
            QCOMPARE(pref("Form", "Palete"), QString("0"));
            form.close();
            QCOMPARE(pref("Form", "LasSelColor"), QString("255"));
        }
        Form1 again;
        QVERIFY(again.Form_Load());
        QCOMPARE(again.paletteCommands()->lastChosenColour(), quint32(255));
        again.paletteCommands()->ShowPalette();
        QVERIFY(!again.paletteCommands()->palette()->Check1()->isChecked());
    }

    // A palette still open at the close takes its check box along into the close's settings.
    void paletteOpenAtClose() {
        Form1 form;
        QVERIFY(form.Form_Load());
        form.paletteCommands()->ShowPalette();
        form.paletteCommands()->palette()->Check1()->setChecked(false);
        form.close();
        QCOMPARE(pref("Form", "Palete"), QString("0"));
        QCOMPARE(pref("Form", "MinOrNorm"), QString("0"));
    }

    // The palette goes as soon as another window becomes active, and a tree item's opening
    // falls back to the text.
    void paletteClosesWhenAnotherWindowIsActive() {
        Form1 form;
        QVERIFY(form.Form_Load());
        form.paletteCommands()->GlintButton5_Click();
        QPointer<Form4> palette = form.paletteCommands()->palette();
        QVERIFY(palette);
        QApplication::setActiveWindow(palette);
        QTRY_VERIFY(palette->isActiveWindow());
        QApplication::setActiveWindow(&form);
        QTRY_VERIFY(!palette);
        QCOMPARE(form.paletteCommands()->paletteTarget(), PaletteTarget::Text);
        QCOMPARE(stripButton(form, "GlintButton5")->toolTip(), QString("Изменить цвет"));
    }

    // "Об авторе" shows the About window; its address opens, and its button closes it.
    void aboutWindow() {
        Form1 form;
        QVERIFY(form.Form_Load());
        form.trayCommands()->setWebAddressOpener([this](const QUrl &url) { opened << url; });
        QVERIFY(form.menus().mnuAbout->isEnabled());
        form.menus().mnuAbout->trigger();
        QPointer<About> about = form.trayCommands()->aboutWindow();
        QVERIFY(about && about->isVisible());
        QVERIFY(about->addressLabel()->text().contains(ProgramWebAddress()));
        emit about->addressLabel()->linkActivated(ProgramWebAddress());
        emit about->addressLabel()->linkActivated("file:///etc/passwd");
        QCOMPARE(opened, QList<QUrl>{QUrl(ProgramWebAddress())});
        about->closeButton()->click();
        QTRY_VERIFY(!about);
    }

    // "Всегда показывать тулбар" puts every button in view on as many rows as the frame needs.
    void toolbarWraps() {
        Form1 form;
        QVERIFY(form.Form_Load());
        form.resize(320, form.height());
        QTRY_COMPARE(form.centralWidget()->width(), form.width());
        const int oneRow = form.Toolbar2()->height();
        form.menus().mnuAlwaysShow->trigger();
        QVERIFY(form.Toolbar2()->height() > oneRow);
        const QRect inside = form.Toolbar2()->rect();
        for (QAction *action : form.Toolbar2()->actions()) {
            QWidget *item = form.Toolbar2()->widgetForAction(action);
            QVERIFY(item && item->isVisibleTo(form.Toolbar2()));
            QVERIFY2(inside.contains(item->geometry()), qPrintable(action->objectName()));
        }
        QVERIFY(form.TXT()->y() >= form.Toolbar2()->geometry().bottom());
        form.menus().mnuAlwaysShow->trigger();
        QCOMPARE(form.Toolbar2()->height(), oneRow);
    }

    // A first run opens wide enough for the whole editor toolbar, within the screen; a stored
    // width still wins.
    void firstRunShowsTheWholeToolbar() {
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QVERIFY(form.frameGeometry().width() <= screen.width());
            auto *more = form.Toolbar2()->findChild<QWidget *>("qt_toolbar_ext_button");
            QVERIFY(!more || !more->isVisible());
            for (QAction *action : form.Toolbar2()->actions()) {
                QWidget *item = form.Toolbar2()->widgetForAction(action);
                if (!item || !action->isVisible())
                    continue;
                QVERIFY2(item->isVisible(), qPrintable(action->objectName()));
                QVERIFY2(form.Toolbar2()->rect().contains(item->geometry()),
                         qPrintable(action->objectName()));
            }
            form.close();
        }

        WriteIniValue(PrefIniPath(), "Form", "X", "6000");
        Form1 again;
        QVERIFY(again.Form_Load());
        QCOMPARE(again.width(), TwipsToPixels(6000, TwipsPerPixel()));
    }

    void title() {
        Form1 form;
        QCOMPARE(form.windowTitle(), QString("Quillo Tree Note"));
    }
};

QTEST_MAIN(TestLayoutWindow)
#include "tst_layoutwindow.moc"
