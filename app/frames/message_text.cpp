#include "app/frames/message_text.h"

#include <QEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

#include <memory>

namespace {

// No line ends on either side of it, and it takes no room.
constexpr QChar wordJoiner(0x2060);

bool opensQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QChar(0x201E) || c == QChar(0x201C) || c == QChar(0x00AB);
}

bool closesQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QChar(0x201C) || c == QChar(0x201D) || c == QChar(0x00BB);
}

bool endsLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// Calls visit(open, close) with the places of the quotes around each switch
// in quotes ("-algo") of `text`, one line at most.
template <typename Visit>
void forEachQuotedSwitch(const QString& text, Visit&& visit)
{
    for (int open = 0; open + 1 < text.size(); ++open) {
        if (!opensQuote(text[open]) || text[open + 1] != QLatin1Char('-'))
            continue;
        int close = open + 2;
        while (close < text.size() && !closesQuote(text[close]) && !endsLine(text[close]))
            ++close;
        if (close == text.size() || endsLine(text[close]))
            continue;
        visit(open, close);
        open = close;
    }
}

// The message as the field shows it, with a switch in quotes as one word to
// the wrap; `joins` gets where it holds a character the message does not
// have. The line breaking rules allow a break after a hyphen, so near a
// line's end "-algo" would show as `"-` there and `algo"` on the next line,
// read as two words; and after a blank, which a switch may hold ("-my file",
// a file's name taken for a switch). Qt's text layout keeps a run together
// only for characters in the text (its wrap modes and formats have no such
// rule), so a blank there is shown as a no-break space, and a word joiner,
// which draws nothing, stands at each other place a line could end. What the
// field gives back, as its text or as a copy, is the message unchanged.
QString shownText(const QString& text, QVector<int>& joins)
{
    QString shown = text;
    forEachQuotedSwitch(text, [&](int open, int close) {
        for (int at = open + 1; at < close; ++at)
            if (shown[at].isSpace())
                shown[at] = QChar::Nbsp;
    });
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, shown);
    forEachQuotedSwitch(shown, [&](int open, int close) {
        finder.setPosition(open);
        for (int at = finder.toNextBoundary(); at != -1 && at <= close; at = finder.toNextBoundary())
            joins.append(at);
    });
    for (auto at = joins.crbegin(); at != joins.crend(); ++at)
        shown.insert(*at, wordJoiner);
    return shown;
}

} // namespace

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
        m_joins.clear();
        placeScrollBar();
        updateGeometry();
    });
}

void CMessageText::setText(const QString& text)
{
    QVector<int> joins;
    setPlainText(shownText(text, joins));
    // The document gives a no-break space back as a blank, and holds the
    // joiners: the text is the message as it was given.
    m_text = text;
    m_joins = joins;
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

// The index in the message of what the document holds at `position`: the
// joiners the field added take a place there, and so does a line break the
// message writes as "\r\n".
int CMessageText::textIndex(int position) const
{
    int index = 0;
    int join = 0;
    for (int shown = 0; shown < position && index < m_text.size(); ++shown) {
        if (join < m_joins.size() && m_joins[join] == index)
            ++join;
        else
            index += m_text.midRef(index, 2) == QLatin1String("\r\n") ? 2 : 1;
    }
    return index;
}

QMimeData* CMessageText::createMimeDataFromSelection() const
{
    // A copy is what the message says, to be pasted into a report or a
    // search, never the layout's joiners.
    const QTextCursor selection = textCursor();
    const int from = textIndex(selection.selectionStart());
    auto* data = new QMimeData;
    data->setText(m_text.mid(from, textIndex(selection.selectionEnd()) - from));
    return data;
}
