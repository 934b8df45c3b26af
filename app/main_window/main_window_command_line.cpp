// The command line, read once at the first show.
#include "app/main_window/main_window.h"

#include "app/frames/select_alg_frame.h"
#include "app/main_window/command_line.h"
#include "app/frames/drop_targets.h"
#include "app/main_window/ui_main_window.h"
#include "foundation/log/logger.h"

void CMainWindow::processCommandLine(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return;
    if (quarvel::logger::isEnabled(quarvel::logger::Information))
        quarvel::logger::logInformation("mainwindow") << thisapp::commandLineLogText(arguments).toStdString();

    const thisapp::SCommandLine request = thisapp::parseCommandLine(arguments);
    if (isAlgorithmEnabled(request.algorithm))
        selectAlgFrame->selectAlgorithm(request.algorithm);
    if (!request.inputFile.isEmpty()) {
        ui->lineEditInput->setText(request.inputFile);
        updateFileDetails();
        clearForNewInputFile();
    }
    if (!request.start) {
        // Several selected files handed over by a file manager: without a
        // word the window would look as if it had lost them.
        if (!thisapp::fileCountText(request).isEmpty())
            showErrorMessage([request] { return thisapp::fileCountText(request); });
        return;
    }
    // A mistyped name or a missing value must not start another algorithm
    // or file in silence: the user would take its digest, perhaps already
    // copied, for the one asked for.
    if (!thisapp::refusalText(request).isEmpty())
        showErrorMessage([request] { return thisapp::refusalText(request); });
    else if (!request.inputFile.isEmpty())
        onUiStartHashCalculation();
}
