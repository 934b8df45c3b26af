/*
 * Shows a coloured message with a progress bar beneath it. Every message goes through
 * showColoredText, which sets the colour in m_palette, gives that palette to the field and then
 * sets the text, so the colour of an earlier message never carries over. setProgress also reveals
 * the bar, which starts hidden, and moves it.
 */
#include "app/frames/progress_bar_frame.h"

#include "app/frames/colors.h"
#include "app/frames/message_text.h"
#include "app/frames/ui_frames.h"

#include <QProgressBar>

namespace {

void setTextColor(QPalette& palette, const QColor& color)
{
    // All colour groups are set, so the message keeps its colour when the window is inactive or
    // the field disabled.
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(color, Qt::SolidPattern));
}

} // namespace

CProgressBarFrame::CProgressBarFrame(QWidget* parent)
    : QFrame(parent, Qt::WindowFlags()), ui(new Ui::CProgressBarFrame)
{
    setTextColor(m_palette, colorBlack);
    ui->setupUi(this);
    ui->lineEditProgressBar->setPalette(m_palette);
    // Replaces the range set by the form: one step is now a tenth of a percent.
    ui->progressBar->setRange(0, 1000);
    ui->progressBar->hide();
}

CProgressBarFrame::~CProgressBarFrame()
{
    // The widgets have this frame as their parent and are deleted by Qt; only the form object is
    // freed here.
    delete ui;
}

void CProgressBarFrame::showErrorText(const QString& text)
{
    showColoredText(colorRed, text);
}

void CProgressBarFrame::showText(const QString& text)
{
    showColoredText(colorBlack, text);
}

void CProgressBarFrame::showSuccessText(const QString& text)
{
    showColoredText(colorDarkGreen, text);
}

void CProgressBarFrame::setProgress(float percent, const QString& text)
{
    if (ui->progressBar->isHidden())
        ui->progressBar->show();
    showColoredText(colorBlack, text);
    // A percent out of range, or NaN, which fails both comparisons, leaves the bar where it was;
    // the text has already changed.
    if (percent >= 0.0f && 100.0f >= percent) {
        const int minimum = ui->progressBar->minimum();
        const int maximum = ui->progressBar->maximum();
        if (maximum > minimum) {
            // With the range 0 to 1000, 42.5 percent gives 425; the cast below drops any fraction.
            const float value = static_cast<float>(maximum - minimum) * percent / 100.0f + static_cast<float>(minimum);
            ui->progressBar->setValue(static_cast<int>(value));
        }
    }
}

void CProgressBarFrame::setProgressBarVisible(bool visible)
{
    ui->progressBar->setVisible(visible);
}

QString CProgressBarFrame::text() const
{
    return ui->lineEditProgressBar->text();
}

QColor CProgressBarFrame::textColor() const
{
    return ui->lineEditProgressBar->palette().color(QPalette::Active, QPalette::Text);
}

bool CProgressBarFrame::isProgressBarVisible() const
{
    // Asks for the bar's own hidden flag, since isVisible() would also be false while the window
    // is not shown.
    return !ui->progressBar->isHidden();
}

int CProgressBarFrame::progressValue() const
{
    return ui->progressBar->value();
}

void CProgressBarFrame::showColoredText(const QColor& color, const QString& text)
{
    setTextColor(m_palette, color);
    ui->lineEditProgressBar->setPalette(m_palette);
    ui->lineEditProgressBar->setText(text);
}
