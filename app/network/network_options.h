#pragma once
// The behaviour of the options dialog's Network tab: the proxy mode and
// fields, the system proxy query (task 1) and the connection test (task 2),
// each on a worker thread of its own. The dialog owns one of these, hands it
// the tab's widgets and calls close() from its close handling; the workers
// never touch a widget and exchange everything through the locked records.

#include "app/network/connection_checker.h"
#include "app/network/curl_api.h"
#include "app/network/detached_query.h"
#include "app/settings/net_proxy.h"
#include "foundation/errors/error_records.h"
#include "foundation/sync/sync.h"
#include "foundation/sync/thread.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

class CMessageText;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace thisapp {

// The Network tab's widgets, by the form's object names; none is owned.
struct SNetworkTabWidgets {
    QComboBox* comboBoxProxyConfigType = nullptr;
    QLineEdit* lineEditProxyAddress = nullptr;
    QLineEdit* lineEditProxyPort = nullptr;
    QLineEdit* lineEditProxyLogin = nullptr;
    QLineEdit* lineEditProxyPassword = nullptr;
    QPushButton* buttonCheckConnection = nullptr;
    QPushButton* buttonSystemProxySettings = nullptr;
    CMessageText* lineEditNetworkLogs = nullptr;
};

class CNetworkOptions : public QObject, public quarvel::thread::IRunnable {
    Q_OBJECT

public:
    enum ETask : std::uint32_t {
        QuerySystemProxyTask = 1,
        CheckConnectionTask = 2,
    };

    // What task 1 found: the proxy, and whether it serves a redirection to
    // https too, are written only when the error is success.
    struct SGetSystemProxySettings {
        NetProxyA proxy;
        SErrorCode error;
        bool servesHttps = false;
    };
    // Task 2's request (the fields' proxy, type 0; empty, so direct, in mode
    // 0), whether a redirection may change between http and https, and its
    // outcome.
    struct SCheckNetworkConnection {
        NetProxyA proxy;
        SErrorChain error;
        bool followOtherScheme = true;
    };

    explicit CNetworkOptions(QObject* parent = nullptr);
    // Closes (see close()); libcurl is released once no thread of a request
    // is left in it.
    ~CNetworkOptions() override;

    // Takes the tab's widgets: gives the port field a validator that lets only
    // a port be typed, connects the mode combo and the two buttons to the
    // slots below and, with `connectTaskSignals`, this object's four task
    // signals to their display slots (queued into the interface thread). A
    // dialog that relays the signals through its own passes false and calls
    // the display slots from its slots.
    void attachWidgets(const SNetworkTabWidgets& widgets, bool connectTaskSignals = true);

    // The worker body: task 1 or 2; any other id does nothing. Always {0, 0}.
    SErrorCode run(std::uint32_t taskId, std::int64_t parameter) override;

    // Interface thread. Starts the task unless its thread runs already (false then).
    bool startSystemProxyQuery();
    bool startConnectionCheck(const NetProxyA& request, bool followOtherScheme = true);
    bool isSystemProxyQueryRunning();
    bool isConnectionCheckRunning();
    SGetSystemProxySettings systemProxyResult();
    SCheckNetworkConnection connectionCheckResult();

    // Sets the closing and cancel flags (for good) and waits for both tasks,
    // which return within a poll interval: neither waits for the request or
    // the system query it started, which run on threads of their own. A
    // running request ends at its next progress report, or when libcurl
    // gives up a hanging name lookup; its result reads {5, 1004} and a
    // system query's outcome is dropped. Nothing is emitted by a task after
    // this.
    void close();

    // The mode of the combo's current item; false when there is none or its
    // data is not 0, 1 or 2.
    bool readProxySelectType(quarvel::web::EProxySelectType& mode) const;
    // Enables the four proxy fields for the mode. Mode 1 puts the address
    // and port aside and clears them for the system's answer; leaving it
    // shows them again.
    void updateProxyFields();
    // The four fields as a request: type 0, host, port, login trimmed; the
    // password as typed.
    void readProxyFields(NetProxyA& proxy) const;
    // The proxy to store, read as readProxyFields reads it: in mode 1 with
    // the manual address and port put aside, never the system's answer.
    void readProxyToStore(NetProxyA& proxy) const;
    // Why OK and Apply must not store the proxy fields ({0, 0} when they may):
    // in manual mode, what the connection test would refuse of them
    // (proxyRefusal). In the other modes, whose address and port are
    // disabled, only credentials in the address to store, since they would be
    // stored in the clear. In the modes that send the user name (system and
    // manual), one that is no sendable one (isSendableUserName), {5, 3006}.
    // In every mode, a password that is no storable one (isStorablePassword),
    // {5, 3005}.
    SErrorCode storedProxyRefusal() const;
    void showCheckSucceeded(const QString& text);
    // The result line as a check that failed with `error` leaves it;
    // `credentialsSent` says whether the request carried a user name.
    void showCheckFailed(const SErrorChain& error, bool credentialsSent = true);
    // The result line with why OK or Apply refused the fields
    // (storedProxyRefusal), until anything else is shown or the refusal is
    // cleared: clearRefusal empties the line when it still shows one.
    void showRefusal(const SErrorCode& refusal);
    void clearRefusal();

    // The result texts, translated in the dialog's context; a proxy's own
    // failure ({51, 407 / 502 / 504}; a 407 says that the proxy asks for
    // credentials when the request carried none, that it refused them
    // otherwise) and each refusal of the proxy before a
    // request or a store ({5, 3001} port, {5, 3002} address, {5, 3003}
    // credentials in the address, {5, 3004} a system proxy that is no HTTP
    // proxy, {5, 3005} control characters in the password, {5, 3006} a colon
    // in the user name) have a text of their own.
    static QString systemProxyFailureText(const SErrorCode& error);
    static QString checkFailureText(const SErrorChain& error, bool credentialsSent = true);
    static QString checkSucceededText();

    // Test seams: the libcurl file (default curlLibraryPath()), the system
    // query (default askSystemProxy for the checker's address), and the
    // request's address and time limits.
    void setCurlLibraryPath(const std::string& path);
    void setSystemProxyQuery(const ProxyQuery& query);
    CConnectionChecker& checker() { return *m_checker; }

signals:
    void notifyQuerySystemProxySettingsStarted();
    void notifyQuerySystemProxySettingsFinished();
    void notifyCheckNetworkConnectionStarted();
    void notifyCheckNetworkConnectionFinished();

public slots:
    void onUiProxySelectTypeChanged(int index);
    void onUiCheckNetworkConnection();
    void onUiShowSystemProxySettings();
    void onUiQuerySystemProxySettingsStarted();
    void onUiQuerySystemProxySettingsFinished();
    void onUiCheckNetworkConnectionStarted();
    void onUiCheckNetworkConnectionFinished();

private:
    void runSystemProxyQuery();
    void runConnectionCheck();
    void setResultText(const QColor& colour, const QString& text);
    NetProxyA proxyFromTexts(const QString& address, const QString& port) const;

    SNetworkTabWidgets m_widgets;
    // While the fields show the system's answer (mode 1), the manual address
    // and port they showed before.
    bool m_fieldsShowSystem = false;
    QString m_manualAddress;
    QString m_manualPort;
    // The result line shows why OK or Apply refused the fields.
    bool m_resultIsRefusal = false;
    quarvel::sync::LockedFlag m_closing{false};
    quarvel::sync::internal::SafeData<std::string> m_curlPath;
    quarvel::sync::internal::SafeData<ProxyQuery> m_query;
    // Shared with the request's own thread, which may outlive this object:
    // libcurl stays bound until that thread has left it.
    std::shared_ptr<CurlApi> m_curl = std::make_shared<CurlApi>();
    std::shared_ptr<CConnectionChecker> m_checker = std::make_shared<CConnectionChecker>();
    QPalette m_resultPalette;
    quarvel::sync::internal::SafeData<SGetSystemProxySettings> m_systemProxy;
    quarvel::sync::internal::SafeData<SCheckNetworkConnection> m_check;
    // Last, so they go first: a task still running is waited for while every
    // record it touches exists.
    quarvel::thread::Thread m_queryThread;
    quarvel::thread::Thread m_checkThread;
};

} // namespace thisapp
