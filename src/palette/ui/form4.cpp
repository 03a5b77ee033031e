#include "palette/ui/form4.h"

#include "settings/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The swatch picture: draws the swatches and reports the pointer and clicks in its own logical
// pixels (the same on a 200% screen).
class SwatchPicture : public QWidget {
public:
    explicit SwatchPicture(Form4 *palette) : QWidget(palette), m_palette(palette) {
        setObjectName(QStringLiteral("Picture1"));
        setAccessibleName(QStringLiteral("Цвета палитры"));
        setAccessibleDescription(QStringLiteral("28 цветов в два ряда"));
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(SwatchPictureWidth, SwatchPictureHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        for (int row = 0; row < SwatchRows; ++row)
            for (int column = 0; column < SwatchColumns; ++column)
                p.fillRect(column * SwatchSide, row * SwatchSide, SwatchSide, SwatchSide,
                           ResolveColor(SwatchColour(row, column), palette()));
    }
    void mouseMoveEvent(QMouseEvent *e) override { m_palette->Picture1_MouseMove(e->position()); }
    void mousePressEvent(QMouseEvent *e) override {
        m_pressed = e->button() == Qt::LeftButton;
        m_palette->Picture1_MouseMove(e->position());
    }
    // A click: the left button pressed and released over the swatches.
    void mouseReleaseEvent(QMouseEvent *e) override {
        const bool click =
            m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        m_pressed = false;
        if (click)
            m_palette->Picture1_Click();
    }

private:
    Form4 *m_palette;
    bool m_pressed = false;
};

} // namespace

Form4::Form4(bool hidesItself, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Палитра"));
    setAccessibleName(QStringLiteral("Палитра"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    const double tpp = TwipsPerPixel();
    const auto px = [tpp](double twips) { return TwipsToPixels(twips, tpp); };

    m_picture1 = new SwatchPicture(this);
    m_picture1->move(0, 0);

    m_picture2 = new QWidget(this);
    m_picture2->setObjectName(QStringLiteral("Picture2"));
    m_picture2->setAccessibleName(QStringLiteral("Выбранный цвет"));
    m_picture2->setAutoFillBackground(true);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_check1 = new QCheckBox(this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setToolTip(QStringLiteral("Автоматически прятаться"));
    m_check1->setAccessibleName(QStringLiteral("Автоматически прятаться"));
    m_check1->setChecked(hidesItself);
    m_check1->setFocusPolicy(Qt::NoFocus);

    // The lower row under the swatches: the preview square, the number and the check box. It
    // is as high as the desktop's font and check box need (the designed 240 twips at least),
    // the check box at the right edge, the number between, as wide as the widest number needs.
    const int top = px(480);
    const QSize check = m_check1->sizeHint();
    const QFontMetrics metrics = m_label1->fontMetrics();
    const int row = std::max({px(240), check.height(), metrics.height() + 2});
    const int widest = metrics.horizontalAdvance(ColourNumberText(SwatchColour(1, 0)));
    const int labelLeft = px(300);
    setFixedSize(std::max(px(3360), labelLeft + widest + px(60) + check.width() + px(15)),
                 top + row);
    m_picture2->setGeometry(0, top, px(225), row);
    m_check1->setGeometry(width() - check.width() - px(15), top + (row - check.height()) / 2,
                          check.width(), check.height());
    m_label1->setGeometry(labelLeft, top, m_check1->x() - labelLeft, row);

    Picture1_MouseMove(QPointF(0, 0));
}

Form4::~Form4() = default;

void Form4::Picture1_MouseMove(QPointF position) {
    m_preview = SwatchColourAt(position.x(), position.y());
    QPalette preview = m_picture2->palette();
    preview.setColor(QPalette::Window, ResolveColor(m_preview, palette()));
    m_picture2->setPalette(preview);
    m_label1->setText(ColourNumberText(m_preview));
}

void Form4::Picture1_Click() {
    const bool hide = m_check1->isChecked();
    emit picked(m_preview);
    if (hide)
        close();
}

bool Form4::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // Another window came to the front: the palette goes, and says why.
        if (!m_closing && isVisible()) {
            emit lostForeground();
            close();
        }
        break;
    case QEvent::Close:
        if (!m_closing) {
            m_closing = true;
            emit unloading(m_check1->isChecked());
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
