#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A program folder of the test's own: while this lives, QUILLO_HOME names a new, empty
// temporary folder, so UserFilesFolder(), PrefIniPath() and the rest point into it; once it is
// gone the folder is removed and QUILLO_HOME names what it named before. Held per test
// function (created in init(), dropped in cleanup()), no test sees another's files.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    // The folder, without a trailing "/" (ProgramFolder() adds it).
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
