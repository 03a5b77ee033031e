/*
 * Keeps one Preferences value for one path. load reads the file only on its first call, save emits
 * changed only when values had changed, and change chains load, assign and save.
 */
#include "settings/appsettings.h"

AppSettings::AppSettings(QString path, QObject *parent)
    : QObject(parent), m_path(std::move(path)) {}

void AppSettings::load() {
    if (m_loaded)
        return;
    m_values = Preferences::Load(m_path);
    m_loaded = true;
}

bool AppSettings::save() {
    const bool assigned = m_values.hasChanges();
    if (!m_values.Save(m_path))
        return false;
    if (assigned)
        emit changed();
    return true;
}

bool AppSettings::change(const std::function<void(Preferences &)> &assign) {
    load();
    assign(m_values);
    return save();
}
