#pragma once

#include <QLabel>
#include <QPointF>

// A splitter bar of the main window: a plain bar (or one that shows a line of text) that reports
// the mouse gestures the window lays itself out by. It moves nothing by itself.
//
// A second right-button press soon after the first reaches Qt as a double-click; it is reported
// as the press it is, so every right press and release is seen.
class SplitterBar : public QLabel {
    Q_OBJECT
public:
    // Qt::Horizontal for a bar that lies across the window and is dragged up and down.
    SplitterBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    Qt::Orientation orientation() const { return m_orientation; }

signals:
    // Positions in the bar's own pixels.
    void leftPressed(QPointF position);
    void leftDragged(QPointF position); // moved with only the left button held
    void leftReleased();
    void rightPressed();
    void rightReleased();
    void doubleClicked(); // with the left button

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Qt::Orientation m_orientation;
};
