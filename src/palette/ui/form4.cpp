#include "palette/ui/form4.h"

#include "settings/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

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
    setFixedSize(px(3360), px(720));

    m_picture1 = new SwatchPicture(this);
    m_picture1->move(0, 0);

    m_picture2 = new QWidget(this);
    m_picture2->setObjectName(QStringLiteral("Picture2"));
    m_picture2->setAccessibleName(QStringLiteral("Выбранный цвет"));
    m_picture2->setAutoFillBackground(true);
    m_picture2->setGeometry(px(0), px(480), px(225), px(285));

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(px(300), px(510), px(2655), px(285));

    m_check1 = new QCheckBox(this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setToolTip(QStringLiteral("Автоматически прятаться"));
    m_check1->setAccessibleName(QStringLiteral("Автоматически прятаться"));
    m_check1->setChecked(hidesItself);
    m_check1->setFocusPolicy(Qt::NoFocus);
    m_check1->move(px(3150), px(490));
    m_check1->resize(m_check1->sizeHint());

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
