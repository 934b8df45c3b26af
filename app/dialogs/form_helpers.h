#pragma once
// Small steps that the hand-built forms repeat, named the way the forms use
// them.

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>

class QWidget;

namespace thisapp::form {

// A widget of the form with its object name.
template <typename Widget>
Widget* namedWidget(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A named widget of `parent`, added to `layout` (stretch 0, no alignment).
template <typename Widget>
Widget* placedWidget(QWidget* parent, QLayout* layout, const char* name)
{
    Widget* widget = namedWidget<Widget>(parent, name);
    layout->addWidget(widget);
    return widget;
}

// A layout set on `on`, with its object name, spacing and contents margins.
template <typename Layout>
Layout* namedLayout(QWidget* on, const char* name, int spacing, int left = 0, int top = 0, int right = 0,
                    int bottom = 0)
{
    auto* layout = new Layout(on);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// A frame without a frame shape and with a plain shadow, as every frame of the forms.
QFrame* plainFrame(QWidget* parent, const char* name);

// Fixed height h: minimum 0 x h, maximum QWIDGETSIZE_MAX x h (fixed width likewise).
void setFixedFormHeight(QWidget* widget, int height);
void setFixedFormWidth(QWidget* widget, int width);

// The dialog's object name (only when it has none), size, minimum size, icon and locale.
void setupDialogFrame(QWidget* dialog, const char* name, QSize size, QSize minimum);

// A push button of the fixed size 121 x 29, with the resource icon when one is named.
QPushButton* fixedButton(QWidget* parent, const char* name, const char* iconFile = nullptr);

// Spacers: vertical 20 x h (minimum, expanding); horizontal 40 x 20 (expanding, minimum).
QSpacerItem* verticalSpacer(int height);
QSpacerItem* horizontalSpacer();

// The dialogs' button row: `frameControls` (fixed height 48) on `dialog`, its
// `horizontalLayoutControls` (spacing 8) and the spacer that pushes the
// buttons, which the caller adds next, to the right.
QFrame* controlsFrame(QWidget* dialog, QHBoxLayout*& layout, QSpacerItem*& spacer);

} // namespace thisapp::form
