/*
 * Builds the About dialog from labels stacked over a right-aligned close button, at a fixed width
 * of 360. The version label is assembled from the three version macros. The address label's text
 * and its click handling both go through WebAddressToOpen, so what is shown and what may be opened
 * follow the same rule. The passed opener is the only way a link leaves the dialog.
 */
#include "app/about.h"

#include "layout/weblinks.h"
#include "version.h"
#include "widgets/glintbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

About::About(Opener opener, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("О программе"));
    // Closing frees the dialog, so a pointer kept to it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *name = new QLabel(QStringLiteral("<b>Quillo Tree Note</b>"), this);
    name->setObjectName(QStringLiteral("Label1"));
    QFont big = name->font();
    // The name is 1.4 times the label's default size, e.g. a 9 pt font becomes 12.6 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    name->setFont(big);
    auto *version = new QLabel(QStringLiteral("Версия %1.%2.%3")
                                   .arg(QUILLO_VERSION_MAJOR)
                                   .arg(QUILLO_VERSION_MINOR)
                                   .arg(QUILLO_VERSION_REVISION),
                               this);
    version->setObjectName(QStringLiteral("Label2"));
    auto *what = new QLabel(QStringLiteral("Блокнот с деревом заметок: каждая заметка — файл RTF "
                                           "или простого текста в обычном дереве папок."),
                            this);
    what->setObjectName(QStringLiteral("Label3"));
    what->setWordWrap(true);
    auto *credits = new QLabel(QStringLiteral("Авторы: разработчики Quillo."), this);
    credits->setObjectName(QStringLiteral("Label4"));

    // The address is shown as it is; only an http or https address becomes a link.
    const QString address = ProgramWebAddress();
    const QUrl url = WebAddressToOpen(address);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("Label5"));
    m_address->setTextFormat(Qt::RichText);
    // The label is rich text, so both the link target and the shown address are HTML-escaped; a
    // '<' in the address is then shown rather than read as markup.
    m_address->setText(url.isValid() ? QStringLiteral("<a href=\"%1\">%2</a>")
                                           .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                                address.toHtmlEscaped())
                                     : address.toHtmlEscaped());
    m_address->setAccessibleName(address);
    m_address->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The opener is captured by value. The activated link is checked again, and an empty opener
    // turns clicks into nothing.
    connect(m_address, &QLabel::linkActivated, this, [opener](const QString &link) {
        const QUrl target = WebAddressToOpen(link);
        if (target.isValid() && opener)
            opener(target);
    });

    m_close = new GlintButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("GlintButton1"));
    m_close->setButtonStyle(3);
    // As the default button, Enter closes the dialog.
    m_close->setDefault(true);
    connect(m_close, &GlintButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    // The casts give the initializer list a single element type, QWidget*.
    for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(version),
                       static_cast<QWidget *>(what), static_cast<QWidget *>(credits),
                       static_cast<QWidget *>(m_address)})
        layout->addWidget(w);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    setFixedWidth(360);
}
