#include "editor/ui/fontdialog.h"

#include "widgets/qttranslation.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

struct NamedColour {
    const char *name;
    int red, green, blue;
};

// The sixteen colours of the classic font dialog.
constexpr NamedColour kColours[] = {
    {"Чёрный", 0, 0, 0},           {"Тёмно-красный", 128, 0, 0}, {"Зелёный", 0, 128, 0},
    {"Оливковый", 128, 128, 0},    {"Тёмно-синий", 0, 0, 128},   {"Фиолетовый", 128, 0, 128},
    {"Сине-зелёный", 0, 128, 128}, {"Серый", 128, 128, 128},     {"Серебристый", 192, 192, 192},
    {"Красный", 255, 0, 0},        {"Ярко-зелёный", 0, 255, 0},  {"Жёлтый", 255, 255, 0},
    {"Синий", 0, 0, 255},          {"Фуксия", 255, 0, 255},      {"Голубой", 0, 255, 255},
    {"Белый", 255, 255, 255},
};

QIcon swatch(const QColor &colour) {
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

bool familyInstalled(const QString &name) {
    return QFontDatabase::families().contains(name, Qt::CaseInsensitive);
}

// The style of a family that has the weight and slant asked for, the shortest name first
// ("Bold" before "Condensed Bold"). Qt's dialog finds the style of a font by its name, which it
// translates while its list holds the faces' own names, so the style is named for it.
QString matchingStyle(const QString &family, bool bold, bool italic) {
    QString best;
    for (const QString &style : QFontDatabase::styles(family)) {
        const QFont face = QFontDatabase::font(family, style, 10);
        if ((face.weight() >= QFont::Bold) != bold || face.italic() != italic)
            continue;
        if (best.isEmpty() || style.size() < best.size())
            best = style;
    }
    return best;
}

} // namespace

FontDialog::FontDialog(QWidget *parent) : QDialog(parent) {
    InstallQtTranslation();
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("Шрифт"));
    setAccessibleName(QStringLiteral("Шрифт"));

    // Qt's dialog as a part of this one: its lists, its effects and its sample.
    m_font = new QFontDialog(this);
    m_font->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_font->setWindowFlags(Qt::Widget);
    m_font->setSizeGripEnabled(false);

    auto *colourLabel = new QLabel(QStringLiteral("&Цвет:"), this);
    m_colour = new QComboBox(this);
    m_colour->setObjectName(QStringLiteral("colour"));
    m_colour->setAccessibleName(QStringLiteral("Цвет"));
    colourLabel->setBuddy(m_colour);
    for (const NamedColour &c : kColours) {
        const QColor colour(c.red, c.green, c.blue);
        m_colour->addItem(swatch(colour), QString::fromUtf8(c.name), colour);
    }
    // The sample shows the colour too.
    connect(m_colour, &QComboBox::currentIndexChanged, this, [this] {
        // Qt's dialog makes its sample last, after the name, style and size fields.
        const QList<QLineEdit *> edits = m_font->findChildren<QLineEdit *>();
        if (edits.size() < 4)
            return;
        QPalette palette = edits.last()->palette();
        palette.setColor(QPalette::Text, m_colour->currentData().value<QColor>());
        edits.last()->setPalette(palette);
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Qt's dialog ends itself on Enter in its lists (and on Escape): that ends this whole
    // dialog, which would otherwise stay open without its font part.
    connect(m_font, &QDialog::finished, this, [this](int result) {
        m_font->setVisible(true);
        done(result);
    });

    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(m_colour, 1);
    colourRow->addStretch(2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_font);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
    m_font->setVisible(true);
}

void FontDialog::setChoice(const FontChoice &start) {
    m_start = start;
    // Qt's dialog lists installed faces only: a name without one starts from the face the
    // desktop draws it with, so that its style and size are found.
    const bool installed = start.name.isEmpty() || familyInstalled(start.name);
    QFont font(installed ? start.name : QFontInfo(QFont(start.name)).family());
    if (start.pointTenths > 0)
        font.setPointSizeF(start.pointTenths / 10.0);
    font.setBold(start.bold);
    font.setItalic(start.italic);
    font.setUnderline(start.underline);
    font.setStrikeOut(start.strikeOut);
    const QString style = matchingStyle(font.family(), start.bold, start.italic);
    if (!style.isEmpty())
        font.setStyleName(style);
    m_font->setCurrentFont(font);
    m_startFamily = m_font->currentFont().family();
    m_startPoints = m_font->currentFont().pointSizeF();
    // A face or size the text mixes is shown as none; it is given back only when the user
    // picks one.
    const QList<QLineEdit *> fields = m_font->findChildren<QLineEdit *>();
    if (fields.size() >= 4) {
        if (start.name.isEmpty())
            fields[0]->clear();
        if (start.pointTenths <= 0)
            fields[2]->clear();
    }
    // A name no installed face has is drawn by a substitute, but shown as it is stored.
    if (!installed) {
        const QList<QLineEdit *> edits = m_font->findChildren<QLineEdit *>();
        if (!edits.isEmpty())
            edits.first()->setText(start.name);
    }

    const QColor colour = ResolveColor(start.colour, palette(), QPalette::Text);
    int index = m_colour->findData(colour);
    if (index < 0) {
        m_colour->addItem(swatch(colour), QStringLiteral("Другой"), colour);
        index = m_colour->count() - 1;
    }
    m_colour->setCurrentIndex(index);
    m_startColourIndex = index;
}

FontChoice FontDialog::choice() const {
    const QFont font = m_font->currentFont();
    FontChoice chosen;
    chosen.name = font.family() == m_startFamily ? m_start.name : font.family();
    const bool sizeKept = m_start.pointTenths <= 0 && font.pointSizeF() == m_startPoints;
    chosen.pointTenths = font.pointSizeF() > 0 && !sizeKept ? qRound(font.pointSizeF() * 10) : 0;
    chosen.bold = font.weight() >= QFont::Bold;
    chosen.italic = font.italic();
    chosen.underline = font.underline();
    chosen.strikeOut = font.strikeOut();
    // A system colour kept is given back as the same number, so it keeps following the desktop.
    chosen.colour = m_colour->currentIndex() == m_startColourIndex
                        ? m_start.colour
                        : ColorNumberOf(m_colour->currentData().value<QColor>());
    return chosen;
}

std::optional<FontChoice> ShowFontDialog(QObject *owner, const FontChoice &start) {
    FontDialog dialog(qobject_cast<QWidget *>(owner));
    dialog.setChoice(start);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
