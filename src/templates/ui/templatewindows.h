#pragma once

#include "templates/templatesession.h"

#include <QObject>
#include <QPointer>

class AppSettings;
class Details;
class Form3;
class QTextEdit;
class QWidget;

// An editor's two template windows, each loaded when it is asked for and unloaded when it
// closes, and what they keep for the run.
class TemplateWindows : public QObject {
    Q_OBJECT
public:
    // The windows belong to `owner` (closed with it), act on `editor` and keep their
    // settings in `settings`.
    TemplateWindows(QTextEdit *editor, AppSettings *settings, QWidget *owner);

    // The loaded window, or nothing.
    Details *details() const;
    Form3 *form3() const;
    // The loaded window, loaded now (not shown) when it was not.
    Details *loadDetails();
    Form3 *loadForm3();

    TemplateSession &session() { return m_session; }

private:
    QTextEdit *m_editor;
    AppSettings *m_settings;
    QWidget *m_owner;
    TemplateSession m_session;
    QPointer<Details> m_details;
    QPointer<Form3> m_form3;
};
