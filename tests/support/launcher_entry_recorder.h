#pragma once
// Records the launcher-entry signals (com.canonical.Unity.LauncherEntry.Update)
// sent on a bus, through a connection of its own.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace testsupport {

class LauncherEntryRecorder : public QObject {
    Q_OBJECT

public:
    struct SUpdate {
        QString uri;
        double progress = -1.0;
        bool visible = false;
    };

    explicit LauncherEntryRecorder(const QString& address);
    ~LauncherEntryRecorder() override;

    bool isListening() const { return m_listening; }
    QVector<SUpdate> updates;

private slots:
    void onUpdate(const QString& uri, const QVariantMap& properties);

private:
    QString m_name;
    bool m_listening = false;
};

} // namespace testsupport
