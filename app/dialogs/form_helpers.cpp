/*
 * Creates and sizes the Qt objects that the dialogs' forms share. Widgets are made as children of
 * the given parent, which deletes them, while a spacer has no parent and belongs to the layout
 * that it is added to. controlsFrame puts the other helpers together.
 */
#include "app/dialogs/form_helpers.h"

#include "app/resources_init.h"

#include <QIcon>
#include <QLocale>
#include <QWidget>

namespace thisapp::form {

QFrame* plainFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

void setFixedFormHeight(QWidget* widget, int height)
{
    // Both calls write width and height, so this also frees a width fixed earlier:
    // setFixedFormWidth(w, 100) followed by setFixedFormHeight(w, 48) leaves the minimum at 0 x
    // 48.
    widget->setMinimumSize(QSize(0, height));
    widget->setMaximumSize(QSize(QWIDGETSIZE_MAX, height));
}

void setFixedFormWidth(QWidget* widget, int width)
{
    widget->setMinimumSize(QSize(width, 0));
    widget->setMaximumSize(QSize(width, QWIDGETSIZE_MAX));
}

void setupDialogFrame(QWidget* dialog, const char* name, QSize size, QSize minimum)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QString::fromLatin1(name));
    dialog->resize(size);
    // Qt enlarges a widget that is below its new minimum, so 400 x 300 with a minimum of 500 x 200
    // ends at 500 x 300.
    dialog->setMinimumSize(minimum);
    dialog->setWindowIcon(quarvel::compiledIcon(QStringLiteral(":/brevinor/main.ico")));
    // Child widgets without a locale of their own inherit this one.
    dialog->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

QPushButton* fixedButton(QWidget* parent, const char* name, const char* iconFile)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(QSize(121, 29));
    button->setMaximumSize(QSize(121, 29));
    if (iconFile) {
        QIcon icon;
        icon.addFile(QString::fromLatin1(iconFile), QSize(), QIcon::Normal, QIcon::Off);
        button->setIcon(icon);
    }
    return button;
}

QSpacerItem* verticalSpacer(int height)
{
    // An expanding spacer may also shrink, so the height is a preference and not a lower bound.
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QSpacerItem* horizontalSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QFrame* controlsFrame(QWidget* dialog, QHBoxLayout*& layout, QSpacerItem*& spacer)
{
    QFrame* frame = plainFrame(dialog, "frameControls");
    setFixedFormHeight(frame, 48);
    layout = namedLayout<QHBoxLayout>(frame, "horizontalLayoutControls", 8);
    spacer = horizontalSpacer();
    layout->addItem(spacer);
    return frame;
}

} // namespace thisapp::form
