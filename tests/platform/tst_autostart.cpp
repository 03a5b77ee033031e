/*
 * Checks the autostart entry. A local parser reads the Exec value back into arguments the way a
 * desktop would, and each awkward executable path must come back as exactly one argument equal to
 * the path. The on/off case first turns autostart off, so it starts from a known state, and it
 * finishes with autostart off.
 */
#include "platform/autostart.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

namespace {

// How a desktop reads an Exec value: string escapes first, then "%%", then the quoted
// argument, where a backslash keeps the character after it.
QStringList execArguments(const QString &value) {
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash followed by s, n or t becomes a space, newline or tab. Any other escaped
        // character is kept as itself, so a doubled backslash becomes one.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('s')   ? QChar(' ')
                         : next == QLatin1Char('n') ? QChar('\n')
                         : next == QLatin1Char('t') ? QChar('\t')
                                                    : next;
            continue;
        }
        unescaped += value[i];
    }
    // "%%" is undone only after the string escapes. For example, the value "a%%b c" in double
    // quotes becomes the single argument a%b c.
    unescaped.replace(QLatin1String("%%"), QLatin1String("%"));
    QStringList arguments;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // Inside quotes, a backslash keeps the next character. So a literal backslash in the path
        // needs four in the file: the string escapes halve them, and this step halves them again.
        if (quoted && c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(' ') && !quoted) {
            arguments << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last argument is appended even when empty, so a trailing unquoted space yields an extra
    // empty argument and fails the comparison.
    arguments << current;
    return arguments;
}

} // namespace

class TestAutostart : public QObject {
    Q_OBJECT

private slots:
    void execNamesTheExecutableExactly_data() {
        QTest::addColumn<QString>("executable");
        QTest::newRow("plain") << "/usr/bin/quillo";
        QTest::newRow("spaces") << "/home/u/My Programs/quillo";
        QTest::newRow("double quote") << "/opt/\"q\"/quillo";
        QTest::newRow("backslash") << "/opt/back\\slash/quillo";
        // "%f" is a field code in an Exec line, so a literal one must reach the executable path
        // unexpanded.
        QTest::newRow("percent") << "/opt/100%/quillo %f";
        QTest::newRow("dollar and backquote") << "/opt/$HOME/`id`/quillo";
        QTest::newRow("cyrillic") << "/home/u/Программы/quillo";
    }
    void execNamesTheExecutableExactly() {
        QFETCH(QString, executable);
        QCOMPARE(execArguments(AutostartExecValue(executable)), QStringList{executable});
    }

    void entryFollowsTheCommand() {
        DisableAutostart();
        QVERIFY(!IsAutostartOn());
        EnableAutostart();
        QVERIFY(IsAutostartOn());
        QFile entry(AutostartEntryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        // The Exec line is searched with newlines on both sides, so it must be a whole line
        // written exactly as AutostartExecValue formats the running program's path.
        QVERIFY(text.contains(
            "\nExec=" + AutostartExecValue(QCoreApplication::applicationFilePath()) + "\n"));
        DisableAutostart();
        QVERIFY(!IsAutostartOn());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
