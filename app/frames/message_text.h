#pragma once
// A message shown whole: plain read-only text on the background of what holds
// it, wrapped at the width it is given (at a blank where one is near, else
// anywhere, so a long path or address wraps too) and as tall as its lines, up
// to a quarter of the screen, past which it scrolls. The layouts that hold it
// give it the height its text needs at its width, so no part of a message is
// cut off at an edge or left for a tool tip. A switch in quotes ("-algo") is
// one word to the wrap. Its text can be selected and copied as the message
// has it; its colour is the palette's text colour.

#include <QTextEdit>
#include <QVector>

class CMessageText : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit CMessageText(QWidget* parent = nullptr);

    // Taken as plain text: a name or path in a message shows as it stands.
    void setText(const QString& text);
    // The text as it was set.
    QString text() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    int layoutWidth() const;
    int linesHeight(int width) const;
    void placeScrollBar();
    int textIndex(int position) const;

    QString m_text;
    // Where the field shows a word joiner the message does not have: before
    // these indices of m_text, in ascending order.
    QVector<int> m_joins;
    bool m_sized = false;
};
