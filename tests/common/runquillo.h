#pragma once

#include "settings/inifile.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QtTest>

// Starts the real program offscreen on the current QUILLO_HOME and waits until its start-up
// has laid out the window (it writes "Interface" then). False when it did not get there.
inline bool StartQuilloAndWait(QProcess &quillo) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    quillo.setProcessEnvironment(env);
    quillo.start(QStringLiteral(QUILLO_EXECUTABLE), {});
    if (!quillo.waitForStarted())
        return false;
    QDeadlineTimer deadline(60000);
    while (ReadIniValue(PrefIniPath(), "Form", "Interface", "").isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    QTest::qWait(300);
    return !deadline.hasExpired();
}
