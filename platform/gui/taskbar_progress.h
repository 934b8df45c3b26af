#pragma once
// Progress on the program's task-bar or dock entry. Linux desktops show it
// through the launcher-entry D-Bus signal that docks and the Plasma task
// manager listen to; without a session bus every call does nothing.

#include <QObject>
#include <QPointer>
#include <QString>

class QWindow;

namespace quarvel::platform {

class TaskbarButton;

// Owned by its button. Values run from 0 to 100; others are ignored.
class TaskbarProgress : public QObject {
    Q_OBJECT

public:
    bool isVisible() const { return m_visible; }
    int value() const { return m_value; }

    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    void setValue(int value);
    // Back to 0.
    void reset();

private:
    friend class TaskbarButton;
    explicit TaskbarProgress(TaskbarButton* button);

    void publish();

    TaskbarButton* m_button;
    bool m_visible = false;
    int m_value = 0;
};

class TaskbarButton : public QObject {
    Q_OBJECT

public:
    explicit TaskbarButton(QObject* parent = nullptr);
    // Takes the dock entry back to no progress when it still shows some.
    ~TaskbarButton() override;

    void setWindow(QWindow* window);
    QWindow* window() const;
    TaskbarProgress* progress() const { return m_progress; }

    // The desktop entry the dock matches: "application://<name>.desktop", the
    // name being the application's desktop file name or, without one, its
    // application name in lower case.
    static QString applicationUri();

private:
    friend class TaskbarProgress;
    void sendUpdate(double progress, bool visible);

    QPointer<QWindow> m_window;
    TaskbarProgress* m_progress;
    // Made at the first update, not with the button: the window creates its
    // button before it is mapped, and most runs never show progress.
    bool m_connectionTried = false;
    QString m_connectionName; // empty: no session bus
    QString m_objectPath;
};

} // namespace quarvel::platform
