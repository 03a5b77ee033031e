#pragma once

#include "palette/swatches.h"

#include <QWidget>

class QCheckBox;
class QLabel;

// The colour palette: a small borderless window with the 28 swatches, a preview of the colour
// under the pointer with its colour number, and the check box "Автоматически прятаться" (close
// after each pick). It is made for each opening and deleted when it closes: after a pick while
// the box is ticked, or as soon as another window becomes active.
class Form4 : public QWidget {
    Q_OBJECT
public:
    Form4(bool hidesItself, QWidget *parent = nullptr);
    ~Form4() override;

    QWidget *Picture1() const { return m_picture1; } // the swatches
    QWidget *Picture2() const { return m_picture2; } // the preview
    QLabel *Label1() const { return m_label1; }
    QCheckBox *Check1() const { return m_check1; }
    ColorNumber previewColour() const { return m_preview; }

    // The pointer over the swatches, and a click there (positions in logical pixels of the
    // swatch picture).
    void Picture1_MouseMove(QPointF position);
    void Picture1_Click();

signals:
    void picked(ColorNumber colour);
    // Another window became active; the palette closes.
    void lostForeground();
    // The palette is closing (not when it is only deleted with its parent); the check box's
    // state goes back to the settings.
    void unloading(bool hidesItself);

protected:
    bool event(QEvent *event) override;

private:
    QWidget *m_picture1;
    QWidget *m_picture2;
    QLabel *m_label1;
    QCheckBox *m_check1;
    ColorNumber m_preview = 0;
    bool m_closing = false;
};
