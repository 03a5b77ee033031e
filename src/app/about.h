#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class GlintButton;
class QLabel;

// The About window ("Об авторе"): the program's name and version, what it is, who made it and
// its web address, which opens on a click (http and https only).
class About : public QDialog {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl &)>;
    About(Opener opener, QWidget *parent = nullptr);

    QLabel *addressLabel() const { return m_address; }
    GlintButton *closeButton() const { return m_close; }

private:
    QLabel *m_address;
    GlintButton *m_close;
};
