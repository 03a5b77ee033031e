#pragma once

#include "settings/preferences.h"

#include <QObject>
#include <QString>

#include <functional>

// The program's one set of preferences: loaded from its file once at the start, handed to
// every window that reads or writes a setting, and written back as a whole. No window reads
// or writes the file itself.
class AppSettings : public QObject {
    Q_OBJECT
public:
    explicit AppSettings(QString path, QObject *parent = nullptr);

    // Reads the file; later calls keep the values already loaded. The start-up loads it, and
    // a window that reads or changes a setting makes sure it is loaded.
    void load();
    bool isLoaded() const { return m_loaded; }

    Preferences &values() { return m_values; }
    const Preferences &values() const { return m_values; }

    // Writes the values assigned since the last save in one write of the file (see
    // Preferences::Save) and tells the windows that follow them; false when the write failed.
    bool save();
    // Assigns values and saves them at once.
    bool change(const std::function<void(Preferences &)> &assign);

signals:
    // Values were assigned and saved.
    void changed();

private:
    QString m_path;
    Preferences m_values;
    bool m_loaded = false;
};
