#include "app/form1.h"
#include "app/messages.h"
#include "settings/inifile.h"
#include "settings/twips.h"
#include "store/ui/treenodes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pref(const QString &section, const QString &key) {
    return ReadIniValue(PrefIniPath(), section, key, QStringLiteral("<missing>"));
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir *home = nullptr;
    QStringList messages;

private slots:
    void init() {
        home = new QTemporaryDir;
        qputenv("QUILLO_HOME", home->path().toUtf8());
        messages.clear();
        SetMessageHandler([this](QWidget *, QMessageBox::Icon icon, const QString &title,
                                 const QString &text, QMessageBox::StandardButtons) {
            messages << QStringLiteral("%1|%2|%3").arg(int(icon)).arg(title, text);
            return QMessageBox::Ok;
        });
    }
    void cleanup() {
        SetMessageHandler({});
        delete home;
    }

    void firstStart() {
        Form1 form;
        QVERIFY(form.Form_Load());
        QVERIFY(QFileInfo(home->filePath("UserFiles")).isDir());
        QVERIFY(QFileInfo(home->filePath("QPK")).isDir());
        // "Interface" is written at once; nothing else yet.
        QCOMPARE(pref("Form", "Interface"), QString("False"));
        QCOMPARE(pref("Form", "X"), QString("<missing>"));

        const double tpp = TwipsPerPixel();
        QCOMPARE(form.size(), QSize(TwipsToPixels(8000, tpp), TwipsToPixels(7000, tpp)));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int left = TwipsToPixels(screen.width() * tpp / 2 - 4000, tpp);
        const int top = TwipsToPixels(screen.height() * tpp / 2 - 3500, tpp);
        QCOMPARE(form.pos(), QPoint(left, top));
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMaximized() && !form.isMinimized());
        QCOMPARE(form.statusPanels[4]->text().left(5), QString("Ver. "));
        QCOMPARE(form.TreeView1->topLevelItemCount(), 1);
        QCOMPARE(form.TreeView1->topLevelItem(0)->text(0), QString("UserFiles"));

        form.close();
        QCOMPARE(pref("Form", "MinOrNorm"), QString("0"));
        QCOMPARE(pref("Form", "Visible"), QString("True"));
        QCOMPARE(pref("Form", "NowDocPath"), QString(""));
        QCOMPARE(pref("Form", "X"), RealToIni(PixelsToTwips(form.width(), tpp)));
        // Only the root was open: the list holds just its count.
        QCOMPARE(readFile(ExpandedListPath()), QByteArray("[Expanded]\r\nCount=0\r\n"));
    }

    void closeWhileMaximizedKeepsStoredPlace() {
        WriteIniValue(PrefIniPath(), "FormPos", "X", "1500");
        WriteIniValue(PrefIniPath(), "FormPos", "Y", "1200");
        WriteIniValue(PrefIniPath(), "Form", "X", "9000");
        WriteIniValue(PrefIniPath(), "Form", "Y", "6000");
        WriteIniValue(PrefIniPath(), "Form", "MinOrNorm", "2");
        Form1 form;
        QVERIFY(form.Form_Load());
        QVERIFY(form.isMaximized());
        form.close();
        QCOMPARE(pref("Form", "MinOrNorm"), QString("2"));
        QCOMPARE(pref("FormPos", "X"), QString("1500"));
        QCOMPARE(pref("FormPos", "Y"), QString("1200"));
        QCOMPARE(pref("Form", "X"), QString("9000"));
        QCOMPARE(pref("Form", "Y"), QString("6000"));
    }

    void positionOffEveryScreenComesBack() {
        WriteIniValue(PrefIniPath(), "FormPos", "X", "-900000");
        WriteIniValue(PrefIniPath(), "FormPos", "Y", "900000");
        Form1 form;
        QVERIFY(form.Form_Load());
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().intersects(form.geometry()));
    }

    void expandedFoldersSurviveARestart() {
        for (const char *d : {"UserFiles/A/A1/deep", "UserFiles/A/A2/x", "UserFiles/B/y"})
            QDir().mkpath(home->filePath(d));
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            const QString root = home->path() + "/UserFiles/";
            for (const char *key : {"A/", "A/A1/"})
                FindNodeByKey(form.TreeView1, root + key)->setExpanded(true);
            form.close();
        }
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "Count", ""), QString("2"));
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "1", ""), QString("UserFiles/A/"));
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "2", ""), QString("UserFiles/A/A1/"));

        // A stored folder deleted meanwhile is skipped; the others still open. An old list
        // written with "\" separators is read too.
        QDir(home->filePath("UserFiles/A/A1")).removeRecursively();
        WriteIniValue(ExpandedListPath(), "Expanded", "Count", "3");
        WriteIniValue(ExpandedListPath(), "Expanded", "3", "UserFiles\\B\\");
        Form1 form;
        QVERIFY(form.Form_Load());
        const QString root = home->path() + "/UserFiles/";
        QVERIFY(FindNodeByKey(form.TreeView1, root + "A/")->isExpanded());
        QVERIFY(FindNodeByKey(form.TreeView1, root + "B/")->isExpanded());
        QVERIFY(!FindNodeByKey(form.TreeView1, root + "A/A1/"));
    }

    void secondInstanceIsRefusedAndWritesNothing() {
        Form1 first;
        QVERIFY(first.Form_Load());
        const QByteArray prefBefore = readFile(PrefIniPath());
        {
            Form1 second;
            QVERIFY(!second.Form_Load());
            second.close();
        }
        QCOMPARE(
            messages,
            QStringList(
                QStringLiteral("%1|Error|Программа уже запущена").arg(int(QMessageBox::Critical))));
        QCOMPARE(readFile(PrefIniPath()), prefBefore);
        QVERIFY(!QFile::exists(ExpandedListPath()));
    }

    void damagedSettingsFallBackToDesignedValues() {
        QFile f(PrefIniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Form]\r\nX=wide\r\nY=\r\nMinOrNorm=zz\r\nInterface=maybe\r\nTopMost=\x01\r\n");
        f.close();
        Form1 form;
        QVERIFY(form.Form_Load());
        const double tpp = TwipsPerPixel();
        QCOMPARE(form.size(), QSize(TwipsToPixels(10575, tpp), TwipsToPixels(5805, tpp)));
        QVERIFY(!form.isMaximized());
    }

    void programFolderThatCannotBeWritten() {
        qputenv("QUILLO_HOME", "/proc/quillo-cannot-exist/");
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            QCOMPARE(form.TreeView1->topLevelItemCount(), 1);
            QCOMPARE(form.TreeView1->topLevelItem(0)->childCount(), 0);
            form.close();
        }
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
