// The message line in the status bar: errors in red, success in dark green,
// progress in black with its bar. Each message is kept as the way to make its
// text, so that a new language says it again instead of leaving the old one.
#include "app/main_window/main_window.h"

#include "app/frames/progress_bar_frame.h"

void CMainWindow::showErrorMessage(MessageText text)
{
    showMessage({std::move(text), true}, false);
}

void CMainWindow::showSuccessMessage(MessageText text)
{
    showMessage({std::move(text), false}, false);
}

void CMainWindow::showRefusalWhileRunning(MessageText text)
{
    showMessage({std::move(text), true}, true);
}

void CMainWindow::showMessage(SMessageLine message, bool keepProgressBar)
{
    if (!keepProgressBar)
        progressBarFrame->setProgressBarVisible(false);
    messageLine = std::move(message);
    writeMessage();
    if (progressBarFrame->isHidden())
        progressBarFrame->show();
}

void CMainWindow::writeMessage()
{
    // What a save waits for stands in for the line until the wait ends.
    if (!lockWaitText.isEmpty())
        return;
    if (messageLine.error)
        progressBarFrame->showErrorText(messageLine.text());
    else
        progressBarFrame->showSuccessText(messageLine.text());
}

void CMainWindow::showProgress(float percent, const QString& text)
{
    progressBarFrame->setProgress(percent, lockWaitText.isEmpty() ? text : lockWaitText);
    progressLine = text;
    messageLine = {};
}

void CMainWindow::clearMessage(bool force)
{
    // A run's end is shown before its worker has returned: from then on the
    // line is the user's again.
    if (calculationActive && !force)
        return;
    progressBarFrame->hide();
    progressBarFrame->setProgressBarVisible(false);
    progressBarFrame->showText(QString());
    messageLine = {};
}

void CMainWindow::retranslateMessage()
{
    // Only the words change: the bar and the line stay as they are.
    if (messageLine.text)
        writeMessage();
}
