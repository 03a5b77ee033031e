#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class GlintButton;

// The find window: items of the store whose names start with a text, listed by display
// path. It stays open beside the main window while results are opened.
class Form2 : public QDialog {
    Q_OBJECT

public:
    explicit Form2(QWidget *parent = nullptr);

    QLabel *Label2 = nullptr;
    QLineEdit *Text1 = nullptr;
    GlintButton *Command1 = nullptr; // "Найти"
    GlintButton *Command2 = nullptr; // "Отменить"
    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;

    // Runs the search for the text in Text1 (an empty text does nothing).
    void Command1_Click();

    // Role of a result holding its display path in exact form (its text is only shown).
    static constexpr int ExactDisplayPathRole = 0x0100 + 1; // Qt::UserRole + 1

signals:
    // A result was clicked: its display path in exact form.
    void resultChosen(const QString &displayPath);
};
