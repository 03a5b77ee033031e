/*
 * The constructor records whether QUILLO_HOME was set and to what, then points it at the new
 * temporary folder; the destructor restores the old value or unsets the variable.
 */
#include "temporaryhome.h"

#include <QtTest>

TemporaryHome::TemporaryHome() {
    m_hadPrevious = qEnvironmentVariableIsSet("QUILLO_HOME");
    m_previous = qgetenv("QUILLO_HOME");
    QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString()));
    qputenv("QUILLO_HOME", m_dir.path().toUtf8());
}

TemporaryHome::~TemporaryHome() {
    if (m_hadPrevious)
        qputenv("QUILLO_HOME", m_previous);
    else
        qunsetenv("QUILLO_HOME");
}
