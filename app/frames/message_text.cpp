#include "app/frames/message_text.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

#include <memory>

CMessageText::CMessageText(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown only for a message taller than the field (placeScrollBar).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setAcceptRichText(false);
    // Only what the text needs around it, as a one-line field has.
    document()->setDocumentMargin(2);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // However the text changes (clear() too), the lines it needs may change;
    // changed other than by setText, the text is what is shown.
    connect(this, &QTextEdit::textChanged, this, [this] {
        m_text = toPlainText();
        placeScrollBar();
        updateGeometry();
    });
}

void CMessageText::setText(const QString& text)
{
    setPlainText(text);
    // The document gives a no-break space back as a blank: the text keeps it.
    m_text = text;
}

QString CMessageText::text() const
{
    return m_text;
}

bool CMessageText::hasHeightForWidth() const
{
    return true;
}

// The height of the field's lines at a width of the field, without a scroll
// bar: a copy of its document laid out as the field lays it out, at the width
// its viewport has there (the frame off, the document's margin within).
int CMessageText::linesHeight(int width) const
{
    const int frame = 2 * frameWidth();
    const std::unique_ptr<QTextDocument> probe(document()->clone());
    probe->setTextWidth(qMax(1, width - frame));
    return qCeil(probe->size().height()) + frame;
}

int CMessageText::heightForWidth(int width) const
{
    const int needed = linesHeight(width);
    // A message of hundreds of lines (a command line of as many unknown
    // switches) would make its window taller than the screen and put its end
    // out of sight: past a quarter of the screen the field scrolls instead.
    const QScreen* shownOn = screen();
    if (!shownOn)
        return needed;
    return qMin(needed, qMax(fontMetrics().lineSpacing(), shownOn->availableGeometry().height() / 4));
}

// A scroll bar only where the field is shorter than its lines at its whole
// width. Left to appear as needed, a bar once shown (while the field was
// narrow or short, before its layout gave it its size) narrows the text,
// which may then need one more line than the field was given for the whole
// width, and so the bar stays, hiding that line.
void CMessageText::placeScrollBar()
{
    const Qt::ScrollBarPolicy policy =
        linesHeight(width()) > height() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}

// The layouts that hold the field ask its height at the width of its hint:
// that is the width it has, so the height is that of the lines it shows there
// (a new width asks again, resizeEvent). Before a layout has given it a width,
// its window's width stands in: the widest it can be, so the lines counted
// then are never more than it will need, and its window never grows for them.
int CMessageText::layoutWidth() const
{
    return m_sized ? width() : window()->width();
}

QSize CMessageText::sizeHint() const
{
    const int width = layoutWidth();
    return {width, heightForWidth(width)};
}

QSize CMessageText::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QLatin1Char('x')), heightForWidth(layoutWidth())};
}

void CMessageText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    m_sized = true;
    placeScrollBar();
    // A new width may need another number of lines.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

void CMessageText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        placeScrollBar();
        updateGeometry();
    }
}
