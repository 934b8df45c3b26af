#pragma once
// The status-bar strip: a one-line coloured message over a progress bar.

#include <QFrame>
#include <QPalette>

namespace Ui {
class CProgressBarFrame;
}

class CProgressBarFrame : public QFrame {
    Q_OBJECT

public:
    explicit CProgressBarFrame(QWidget* parent = nullptr);
    ~CProgressBarFrame() override;

    // Set the message; neither the bar nor the frame is shown or hidden.
    void showErrorText(const QString& text);
    void showText(const QString& text);
    void showSuccessText(const QString& text);

    // Shows the bar, the text in black and, for 0 to 100 percent, the bar's value.
    void setProgress(float percent, const QString& text);
    void setProgressBarVisible(bool visible);

    // For the window's tests and its message checks.
    QString text() const;
    QColor textColor() const;
    bool isProgressBarVisible() const;
    int progressValue() const;

private:
    void showColoredText(const QColor& color, const QString& text);

    Ui::CProgressBarFrame* ui;
    QPalette m_palette;
};
