#include "platform/installation.h"
#include "version.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The build installed as a package installs it (`cmake --install --prefix /usr` into a
// temporary DESTDIR): every file lands where the desktop and the program look for it, and the
// installed program runs from there.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void desktopFindsEntryIconAndMetainfo();
    void validatorsAccept_data();
    void validatorsAccept();
    void installedCopyFindsItsShippedFiles();
    void commandLineAnswersWithoutDisplay_data();
    void commandLineAnswersWithoutDisplay();
    void installedProgramKeepsItsFolderInDataHome();

private:
    QString installed(const QString &relative) const { return m_prefix + '/' + relative; }
    // A clean environment for an installed program: no program folder named, a home, data,
    // config and runtime folder of the test's own.
    QProcessEnvironment userEnvironment() const;

    QTemporaryDir m_destdir;
    QTemporaryDir m_user;
    QString m_prefix;
    QString m_desktopEntry;
};

namespace {

// The keys of a desktop entry's [Desktop Entry] group.
QHash<QString, QString> DesktopEntryKeys(const QString &path) {
    QHash<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (inEntry && eq > 0)
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

QByteArray FileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestInstall::initTestCase() {
    QVERIFY(m_destdir.isValid());
    QVERIFY(m_user.isValid());
    m_prefix = m_destdir.path() + QStringLiteral("/usr");
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DESTDIR", m_destdir.path());
    install.setProcessEnvironment(env);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(QUILLO_CMAKE),
                  {"--install", QStringLiteral(QUILLO_BUILD_DIR), "--prefix", "/usr"});
    QVERIFY(install.waitForFinished(300000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
    m_desktopEntry = installed("share/applications/" + DesktopFileId() + ".desktop");
}

QProcessEnvironment TestInstall::userEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QUILLO_HOME", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("HOME", m_user.filePath("home"));
    env.insert("XDG_DATA_HOME", m_user.filePath("data"));
    env.insert("XDG_CONFIG_HOME", m_user.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", m_user.filePath("runtime"));
    for (const char *folder : {"home", "data", "config", "runtime"})
        QDir().mkpath(m_user.filePath(folder));
    QFile::setPermissions(m_user.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

void TestInstall::desktopFindsEntryIconAndMetainfo() {
    const QHash<QString, QString> entry = DesktopEntryKeys(m_desktopEntry);
    QVERIFY2(!entry.isEmpty(), qPrintable(m_desktopEntry));
    QCOMPARE(entry.value("Type"), QString("Application"));
    QCOMPARE(entry.value("Name"), QString("Quillo"));
    QVERIFY(!entry.value("Name[ru]").isEmpty());
    QVERIFY(!entry.value("Comment[ru]").isEmpty());
    QCOMPARE(entry.value("Categories"), QString("Office;TextEditor;"));
    // The menu starts the program found on PATH, which is the installed bin/.
    QCOMPARE(entry.value("Exec"), QString("quillo"));
    QVERIFY(QFileInfo(installed("bin/quillo")).isExecutable());
    QVERIFY(QFileInfo(installed("bin/quillo-doc")).isExecutable());
    // The window's class is the application name, so a dock matches the window to the entry.
    QCOMPARE(entry.value("StartupWMClass"), QString("Quillo"));

    // The icon theme holds the icon under the entry's Icon name, the scalable one and every
    // pixel size in a folder of its own size; the pictures are the ones the program shows.
    QCOMPARE(entry.value("Icon"), DesktopFileId());
    const QString theme = installed("share/icons/hicolor/");
    QVERIFY(QFileInfo(theme + "scalable/apps/" + DesktopFileId() + ".svg").isFile());
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = theme + QStringLiteral("%1x%1/apps/").arg(size) + DesktopFileId() +
                             QStringLiteral(".png");
        QCOMPARE(QImage(file).size(), QSize(size, size));
        QCOMPARE(FileBytes(file),
                 FileBytes(QLatin1String(ProgramIconFolder) + QString::number(size) + ".png"));
    }
    QCOMPARE(ProgramIcon().availableSizes().size(), 7);

    // The metainfo names the same component and launches the entry.
    const QByteArray metainfo =
        FileBytes(installed("share/metainfo/" + DesktopFileId() + ".metainfo.xml"));
    QVERIFY(metainfo.contains("<id>" + DesktopFileId().toUtf8() + "</id>"));
    QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">" + DesktopFileId().toUtf8() +
                              ".desktop</launchable>"));

    for (const char *page : {"share/man/man1/quillo.1.gz", "share/man/man1/quillo-doc.1.gz",
                             "share/doc/quillo/copyright"})
        QVERIFY2(QFileInfo(installed(page)).size() > 0, page);
}

void TestInstall::validatorsAccept_data() {
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList()
                                   << "share/applications/" + DesktopFileId() + ".desktop";
    QTest::newRow("metainfo") << "appstreamcli" << QStringList{"validate", "--no-net"}
                              << "share/metainfo/" + DesktopFileId() + ".metainfo.xml";
}

void TestInstall::validatorsAccept() {
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    const QString program = QStandardPaths::findExecutable(validator);
    if (program.isEmpty())
        QSKIP(qPrintable(validator + " is not installed"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments << installed(file));
    QVERIFY(p.waitForFinished(60000));
    const QByteArray output = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
    // desktop-file-validate reports a fault it still accepts as a warning.
    QVERIFY2(!output.contains("warning:") && !output.contains("error:"), output.constData());
}

void TestInstall::installedCopyFindsItsShippedFiles() {
    // From the installed executable's folder the program reaches share/quillo/, where the
    // button sounds are installed under the names the buttons use ("./resources/...").
    const QString data = InstalledDataFolder(installed("bin"));
    QCOMPARE(data, installed("share/quillo/"));
    for (const char *sound : {"resources/over.wav", "resources/click.wav"})
        QVERIFY2(QFileInfo(data + sound).size() > 0, sound);
    // A build folder is no installed copy: its sounds are beside the executable.
    QCOMPARE(InstalledDataFolder(QStringLiteral(QUILLO_BUILD_DIR)), QString());
    QVERIFY(QFileInfo(QStringLiteral(QUILLO_BUILD_DIR "/resources/over.wav")).isFile());
}

void TestInstall::commandLineAnswersWithoutDisplay_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    const QString version = QRegularExpression::escape(QStringLiteral(QUILLO_VERSION_STRING));
    QTest::newRow("quillo --version") << "quillo"
                                      << "--version"
                                      << "^Quillo " + version + "\n$";
    QTest::newRow("quillo --help") << "quillo"
                                   << "--help"
                                   << "quillo \\[--help \\| --version\\]";
    QTest::newRow("quillo-doc --version") << "quillo-doc"
                                          << "--version"
                                          << "^quillo-doc \\(Quillo\\) " + version + "\n$";
    QTest::newRow("quillo-doc --help") << "quillo-doc"
                                       << "--help"
                                       << "quillo-doc text ФАЙЛ";
}

void TestInstall::commandLineAnswersWithoutDisplay() {
    QFETCH(QString, program);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QProcess p;
    p.setProcessEnvironment(userEnvironment());
    p.start(installed("bin/" + program), {argument});
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(QRegularExpression(expected).match(out).hasMatch(), qPrintable(out));
    QCOMPARE(p.readAllStandardError(), QByteArray());
    // Answered before any start-up: no program folder was made.
    QVERIFY(!QFileInfo::exists(m_user.filePath("data/quillo")));
}

void TestInstall::installedProgramKeepsItsFolderInDataHome() {
    // The installed bin/ is writable here, as /usr/bin is for root: an installed copy still
    // keeps its program folder in the user's data folder, never beside the executable.
    QVERIFY(QFileInfo(installed("bin")).isWritable());
    QProcessEnvironment env = userEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess quillo;
    quillo.setProcessEnvironment(env);
    quillo.start(installed("bin/quillo"), {});
    QVERIFY(quillo.waitForStarted());
    const QString programFolder = m_user.filePath("data/quillo/");
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(programFolder + "pref.ini") && !deadline.hasExpired() &&
           quillo.state() == QProcess::Running)
        QTest::qWait(50);
    quillo.terminate();
    QVERIFY(quillo.waitForFinished(60000));
    QVERIFY2(QFileInfo::exists(programFolder + "pref.ini"), quillo.readAllStandardError());
    QVERIFY(QFileInfo(programFolder + "UserFiles").isDir());
    QCOMPARE(QDir(installed("bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"quillo", "quillo-doc"}));
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
