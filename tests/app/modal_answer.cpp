#include "modal_answer.h"

#include "modal_watch.h"

int execAnswered(QDialog& dialog, std::function<void()> answer)
{
    answerNextModal([answer](QDialog*) { answer(); });
    return dialog.exec();
}
