// The input file as the user gives it to the main window: typed into the
// field, chosen in the file dialog, dropped, or asked for with a key.
#include "app/main_window/main_window.h"

#include "app/frames/colors.h"
#include "app/frames/file_details.h"
#include "app/main_window/input_rules.h"
#include "app/frames/drop_targets.h"
#include "app/main_window/ui_main_window.h"

#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTextEdit>

QString CMainWindow::askForInputFile(const QString& caption)
{
    // "*" rather than "*.*": on Linux many files have no dot in their name.
    return QFileDialog::getOpenFileName(this, caption, QString(), tr("All files") + QStringLiteral(" (*)"));
}

void CMainWindow::onUiSetInputFile()
{
    // Reached by Ctrl+O also while the disabled action cannot take the key.
    if (calculationActive)
        return;
    const QString name = askForInputFile(tr("Add file to calculate hash"));
    if (name.isEmpty())
        return;
    ui->lineEditInput->setText(name);
    clearForNewInputFile();
}

void CMainWindow::onUiInputFileNameChanged()
{
    updateFileDetails();
    clearForNewInputFile();
}

void CMainWindow::onFilesDropped(std::uint32_t sourceId, const QList<QUrl>& urls)
{
    // The running calculation would show its digest under the dropped name.
    if (calculationActive)
        return;
    const QString path = thisapp::usedInputPath(thisapp::droppedInputPath(sourceId, urls));
    if (path.isEmpty())
        return;
    ui->lineEditInput->setText(path);
    updateFileDetails();
    clearForNewInputFile();
}

QString CMainWindow::inputPath() const
{
    return thisapp::usedInputPath(ui->lineEditInput->text());
}

void CMainWindow::updateFileDetails()
{
    const QString path = thisapp::fileSystemPath(inputPath());
    QTextEdit* box = ui->textEditInputFileDetails;
    if (const quarvel::platform::FileStatus* hashed = shownResultFile()) {
        // Beside a digest, the file it is of: the path may name another by now.
        box->setTextColor(colorBlack);
        box->setPlainText(fileDetailsText(*hashed));
    } else if (path.isEmpty()) {
        box->clear();
    } else {
        bool found = false;
        const QString text = fileDetailsText(path, &found);
        box->setTextColor(found ? colorBlack : colorRed);
        box->setPlainText(text);
    }
}

bool CMainWindow::isInputFileChanged()
{
    const std::string jobPath = hashData.get().path;
    if (jobPath.empty())
        return true;
    // Exact comparison of the bytes: file names differ by letter case here,
    // and need not be UTF-8.
    return QFile::encodeName(inputPath()) != QByteArray(jobPath.c_str());
}

const quarvel::platform::FileStatus* CMainWindow::shownResultFile()
{
    if (!shownResult || !shownResult->file || isInputFileChanged())
        return nullptr;
    return &*shownResult->file;
}

void CMainWindow::clearForNewInputFile()
{
    if (!isInputFileChanged())
        return;
    clearMessage(false);
    clearResults();
    updateResultCaption();
}

void CMainWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys the enabled actions take never get here; these are their stand-ins
    // while an action is disabled. No key goes on to the base class.
    switch (thisapp::windowKeyAction(event->modifiers(), event->key())) {
    case thisapp::EWindowKeyAction::SetInputFile:
        onUiSetInputFile();
        break;
    case thisapp::EWindowKeyAction::OpenInputDir:
        onUiOpenInputDir();
        break;
    case thisapp::EWindowKeyAction::StartCalculation:
        onUiStartHashCalculation();
        break;
    case thisapp::EWindowKeyAction::StopCalculation:
        onUiStopHashCalculation();
        break;
    case thisapp::EWindowKeyAction::None:
        break;
    }
}
