#pragma once

#include <QDialog>
#include <QString>

class AppSettings;
class QLabel;
class QLineEdit;
class GlintButton;
class QRadioButton;

// The modal name window: the name of a new item and, for a document, its kind.
class Dialog : public QDialog {
    Q_OBJECT

public:
    // The kind chosen last is kept in `settings`.
    explicit Dialog(AppSettings *settings, QWidget *parent = nullptr);

    // The typed name, with ".rtf" or ".txt" appended when the kind options are enabled;
    // "*" when the window was closed any other way than with "Ok". "Ok" is refused while the
    // entry is empty, and the entry drops dots at its start as it drops forbidden characters:
    // a name starting with "." would be hidden.
    QString nameResult() const { return m_result; }

    QLineEdit *Text1 = nullptr;
    QRadioButton *Option1 = nullptr; // "Text"
    QRadioButton *Option2 = nullptr; // "RichText"
    GlintButton *cmdOk = nullptr;
    GlintButton *cmdCancel = nullptr;
    QLabel *Label1 = nullptr; // never shown: the characters a name may not hold

protected:
    bool event(QEvent *e) override;
    void done(int r) override;

private:
    void activate();
    void filterName();
    void cmdOk_Click();

    AppSettings *m_settings;
    QString m_result = QStringLiteral("*");
    bool m_filtering = false;
};

// Asks for a name with the window above, preset to `presetName`. `EnabledOption` true
// disables the kind options (folders, packages: no extension). An empty caption shows "Name".
// Returns the result, "*" for cancel.
QString InputBoXx(QWidget *parent, AppSettings *settings, const QString &caption,
                  bool EnabledOption, const QString &presetName = QString());
