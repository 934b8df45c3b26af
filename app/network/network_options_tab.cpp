// The Network tab's widgets: mode and fields, the two buttons, and the result
// line that the task signals update.
#include "app/network/network_options.h"

#include "app/frames/message_text.h"
#include "app/settings/proxy_password.h"
#include "app/settings/proxy_port.h"
#include "foundation/errors/error_records.h"
#include "platform/gui/proxy_settings_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace thisapp {

namespace {

// The texts belong to the options dialog, whose tab this is.
QString failureText(const QString& what, const std::string& codes)
{
    return what + QLatin1Char(' ')
        + QCoreApplication::translate("COptionsDialog", "Error: %1").arg(QString::fromStdString(codes))
        + QLatin1Char('.');
}

void setEnabled(QWidget* widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

QString fieldText(const QLineEdit* field)
{
    return field ? field->text() : QString();
}

void setFieldText(QLineEdit* field, const QString& text)
{
    if (field)
        field->setText(text);
}

// What can be typed into the port field: a port by the port rule, or a start
// that a digit more makes one ("", "0"). Text set by the program (a stored
// port) is shown as it is, and the connection test judges it.
class CPortValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        const std::string text = input.toStdString();
        if (quarvel::web::readPort(text))
            return Acceptable;
        return quarvel::web::readPort(text + '1') ? Intermediate : Invalid;
    }
};

// The texts of the refusals that come before any request: each says what the
// user can change.
QString refusalText(const SErrorCode& error)
{
    if (error.type != quarvel::err::Library)
        return {};
    switch (error.code) {
    case quarvel::err::ProxyPortInvalid:
        return QCoreApplication::translate("COptionsDialog",
                                           "The proxy port is not valid: enter a number from 1 to 65535.");
    case quarvel::err::ProxyAddressInvalid:
        return QCoreApplication::translate(
            "COptionsDialog",
            "The proxy address must be a host name, an IPv4 address or an [IPv6] address.");
    case quarvel::err::ProxyAddressHasCredentials:
        return QCoreApplication::translate(
            "COptionsDialog",
            "User name and password go in their own fields, not in the proxy address.");
    case quarvel::err::SystemProxyNotHttp:
        return QCoreApplication::translate("COptionsDialog",
                                           "The system proxy is not an HTTP proxy: no HTTP proxy is set.");
    case quarvel::err::ProxyPasswordHasControlCharacter:
        return QCoreApplication::translate(
            "COptionsDialog", "The password cannot hold control characters such as a line break or a tab.");
    case quarvel::err::ProxyUserNameHasColon:
        return QCoreApplication::translate(
            "COptionsDialog", "The user name cannot hold a colon (:): the proxy would read what follows it as the password.");
    default:
        return {};
    }
}

// What stands in the way of the system's answer: the query's failure, else
// the refusal of the proxy it names (an entry without a port, say), which the
// check would meet before sending anything.
SErrorCode systemAnswerRefusal(const SErrorCode& queried, const NetProxyA& proxy)
{
    if (queried.code != 0 || isProxyEmpty(proxy))
        return queried;
    SProxyAddress address;
    return readProxyAddress(proxy, address);
}

} // namespace

void CNetworkOptions::attachWidgets(const SNetworkTabWidgets& widgets, bool connectTaskSignals)
{
    m_widgets = widgets;
    if (m_widgets.lineEditProxyPort)
        m_widgets.lineEditProxyPort->setValidator(new CPortValidator(m_widgets.lineEditProxyPort));
    if (m_widgets.comboBoxProxyConfigType) {
        connect(m_widgets.comboBoxProxyConfigType, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &CNetworkOptions::onUiProxySelectTypeChanged);
    }
    if (m_widgets.buttonCheckConnection)
        connect(m_widgets.buttonCheckConnection, &QPushButton::clicked, this, &CNetworkOptions::onUiCheckNetworkConnection);
    if (m_widgets.buttonSystemProxySettings) {
        connect(m_widgets.buttonSystemProxySettings, &QPushButton::clicked, this,
                &CNetworkOptions::onUiShowSystemProxySettings);
    }
    if (connectTaskSignals) {
        connect(this, &CNetworkOptions::notifyQuerySystemProxySettingsStarted, this,
                &CNetworkOptions::onUiQuerySystemProxySettingsStarted);
        connect(this, &CNetworkOptions::notifyQuerySystemProxySettingsFinished, this,
                &CNetworkOptions::onUiQuerySystemProxySettingsFinished);
        connect(this, &CNetworkOptions::notifyCheckNetworkConnectionStarted, this,
                &CNetworkOptions::onUiCheckNetworkConnectionStarted);
        connect(this, &CNetworkOptions::notifyCheckNetworkConnectionFinished, this,
                &CNetworkOptions::onUiCheckNetworkConnectionFinished);
    }
}

bool CNetworkOptions::readProxySelectType(quarvel::web::EProxySelectType& mode) const
{
    QComboBox* combo = m_widgets.comboBoxProxyConfigType;
    if (!combo || combo->count() == 0 || combo->currentIndex() < 0)
        return false;
    const QVariant data = combo->currentData(Qt::UserRole);
    if (!data.isValid())
        return false;
    bool ok = false;
    const int value = data.toInt(&ok);
    if (!ok || value < 0 || value > 2)
        return false;
    mode = static_cast<quarvel::web::EProxySelectType>(value);
    return true;
}

void CNetworkOptions::updateProxyFields()
{
    quarvel::web::EProxySelectType mode = quarvel::web::ProxyNone;
    if (!readProxySelectType(mode))
        return;
    const bool manual = mode == quarvel::web::ProxyManual;
    const bool credentials = mode != quarvel::web::ProxyNone;
    // The system's answer is only shown: the manual address and port are put
    // aside while it is, and come back when the user leaves the mode.
    const bool system = mode == quarvel::web::ProxySystem;
    if (system != m_fieldsShowSystem) {
        if (system) {
            m_manualAddress = fieldText(m_widgets.lineEditProxyAddress);
            m_manualPort = fieldText(m_widgets.lineEditProxyPort);
        }
        setFieldText(m_widgets.lineEditProxyAddress, system ? QString() : m_manualAddress);
        setFieldText(m_widgets.lineEditProxyPort, system ? QString() : m_manualPort);
        m_fieldsShowSystem = system;
    }
    setEnabled(m_widgets.lineEditProxyAddress, manual);
    setEnabled(m_widgets.lineEditProxyPort, manual);
    setEnabled(m_widgets.lineEditProxyLogin, credentials);
    setEnabled(m_widgets.lineEditProxyPassword, credentials);
}

void CNetworkOptions::readProxyFields(NetProxyA& proxy) const
{
    proxy = proxyFromTexts(fieldText(m_widgets.lineEditProxyAddress), fieldText(m_widgets.lineEditProxyPort));
}

void CNetworkOptions::readProxyToStore(NetProxyA& proxy) const
{
    if (!m_fieldsShowSystem)
        readProxyFields(proxy);
    else
        proxy = proxyFromTexts(m_manualAddress, m_manualPort);
}

NetProxyA CNetworkOptions::proxyFromTexts(const QString& address, const QString& port) const
{
    NetProxyA proxy;
    proxy.host = address.trimmed().toStdString();
    // A number that is no port (a stored 70000) is kept, so that the test
    // refuses it and a save writes it back as it stood.
    proxy.port = quarvel::web::portNumber(port.toStdString()).value_or(0);
    proxy.login = fieldText(m_widgets.lineEditProxyLogin).trimmed().toStdString();
    // Blanks can be part of a password: it is used as typed, as it is stored.
    proxy.password = fieldText(m_widgets.lineEditProxyPassword).toStdString();
    return proxy;
}

SErrorCode CNetworkOptions::storedProxyRefusal() const
{
    NetProxyA proxy;
    readProxyToStore(proxy);
    const SErrorCode refused = proxyRefusal(proxy);
    quarvel::web::EProxySelectType mode = quarvel::web::ProxyNone;
    if (readProxySelectType(mode) && mode == quarvel::web::ProxyManual && refused.code != 0)
        return refused;
    // The fields of the other modes are stored as they stand, unused; a
    // password typed into the address would be stored in the clear all the
    // same.
    if (refused == quarvel::err::libError(quarvel::err::ProxyAddressHasCredentials))
        return refused;
    // The user name goes to the proxy of either mode, whatever the address
    // names now; the disabled one of "No proxy" is stored as it stands.
    if (mode != quarvel::web::ProxyNone && !isSendableUserName(proxy.login))
        return quarvel::err::libError(quarvel::err::ProxyUserNameHasColon);
    // A pasted line break or tab would be stored, and the stored password
    // would then read back as none.
    if (!quarvel::settings::isStorablePassword(proxy.password))
        return quarvel::err::libError(quarvel::err::ProxyPasswordHasControlCharacter);
    return {};
}

void CNetworkOptions::setResultText(const QColor& colour, const QString& text)
{
    m_resultIsRefusal = false;
    const QBrush brush(colour, Qt::SolidPattern);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        m_resultPalette.setBrush(group, QPalette::Text, brush);
    if (m_widgets.lineEditNetworkLogs) {
        m_widgets.lineEditNetworkLogs->setPalette(m_resultPalette);
        m_widgets.lineEditNetworkLogs->setText(text);
    }
}

void CNetworkOptions::showCheckSucceeded(const QString& text)
{
    setResultText(QColor(0, 95, 0), text);
}

void CNetworkOptions::showCheckFailed(const SErrorChain& error, bool credentialsSent)
{
    setResultText(QColor(255, 0, 0), checkFailureText(error, credentialsSent));
}

void CNetworkOptions::showRefusal(const SErrorCode& refusal)
{
    showCheckFailed({refusal, {}, {}});
    m_resultIsRefusal = true;
}

void CNetworkOptions::clearRefusal()
{
    if (m_resultIsRefusal)
        setResultText(QColor(0, 0, 0), QString());
}

QString CNetworkOptions::systemProxyFailureText(const SErrorCode& error)
{
    // The system's answer was not typed here, and its fields cannot be
    // edited in this mode: the text names the system's setting as the one
    // to change.
    if (error.type == quarvel::err::Library && error.code == quarvel::err::ProxyPortInvalid)
        return QCoreApplication::translate("COptionsDialog",
                                           "The system proxy setting names no valid port (a number from 1 to 65535).");
    if (error.type == quarvel::err::Library && error.code == quarvel::err::ProxyAddressInvalid)
        return QCoreApplication::translate("COptionsDialog",
                                           "The system proxy setting names no host name, IPv4 or [IPv6] address.");
    const QString refusal = refusalText(error);
    if (!refusal.isEmpty())
        return refusal;
    return failureText(QCoreApplication::translate("COptionsDialog", "Failed to get system proxy settings."),
                       quarvel::err::errorText(error));
}

QString CNetworkOptions::checkFailureText(const SErrorChain& error, bool credentialsSent)
{
    const QString refusal = refusalText(error.first);
    if (!refusal.isEmpty())
        return refusal;
    if (error.first.type == quarvel::err::Http) {
        switch (error.first.code) {
        case 407:
            // Without a user name none were sent, so none were refused.
            if (!credentialsSent)
                return QCoreApplication::translate("COptionsDialog",
                                                   "The proxy asks for a user name and password (HTTP 407).");
            return QCoreApplication::translate("COptionsDialog",
                                               "The proxy did not accept the user name and password (HTTP 407).");
        case 502:
            return QCoreApplication::translate("COptionsDialog", "The proxy could not reach the site (HTTP 502).");
        case 504:
            return QCoreApplication::translate("COptionsDialog",
                                               "The proxy got no answer from the site in time (HTTP 504).");
        default:
            break;
        }
    }
    return failureText(QCoreApplication::translate("COptionsDialog", "Failed to check network connection."),
                       quarvel::err::errorText(error));
}

QString CNetworkOptions::checkSucceededText()
{
    return QCoreApplication::translate("COptionsDialog", "Internet connection was checked successfully");
}

void CNetworkOptions::onUiProxySelectTypeChanged(int)
{
    quarvel::web::EProxySelectType mode = quarvel::web::ProxyNone;
    if (readProxySelectType(mode) && mode == quarvel::web::ProxySystem)
        startSystemProxyQuery();
    updateProxyFields();
}

void CNetworkOptions::onUiCheckNetworkConnection()
{
    if (isConnectionCheckRunning())
        return;
    // In "No proxy" mode the program goes direct, and so does its test: the
    // fields of the proxy the user switched off, credentials above all, stay
    // here.
    NetProxyA request;
    quarvel::web::EProxySelectType mode = quarvel::web::ProxyNone;
    if (readProxySelectType(mode) && mode != quarvel::web::ProxyNone)
        readProxyFields(request);
    if (mode == quarvel::web::ProxySystem) {
        // Until the system has answered, the fields name no proxy yet.
        if (isSystemProxyQueryRunning())
            return;
        // The system's proxy is unknown, or one the test cannot speak to:
        // going direct instead would pass by the proxy the user chose to go
        // through.
        const SGetSystemProxySettings system = systemProxyResult();
        const SErrorCode refused = systemAnswerRefusal(system.error, system.proxy);
        if (refused.code != 0) {
            m_check.set({request, {refused, {}, {}}});
            setResultText(QColor(255, 0, 0), systemProxyFailureText(refused));
            return;
        }
        // The system may name another proxy for https, or none: the request
        // then stays with its own scheme rather than take this one there.
        startConnectionCheck(request, system.servesHttps);
        return;
    }
    startConnectionCheck(request);
}

void CNetworkOptions::onUiShowSystemProxySettings()
{
    quarvel::platform::openProxySettingsPage();
}

void CNetworkOptions::onUiQuerySystemProxySettingsStarted()
{
    setEnabled(m_widgets.comboBoxProxyConfigType, false);
    setEnabled(m_widgets.buttonCheckConnection, false);
}

void CNetworkOptions::onUiQuerySystemProxySettingsFinished()
{
    const SGetSystemProxySettings result = systemProxyResult();
    if (result.error.code == 0) {
        // Asked before the user left system mode, the answer no longer
        // belongs in the fields, which hold the manual proxy again. A direct
        // connection shows no port rather than 0, which is none.
        if (m_fieldsShowSystem) {
            setFieldText(m_widgets.lineEditProxyAddress, QString::fromStdString(result.proxy.host));
            setFieldText(m_widgets.lineEditProxyPort,
                         result.proxy.port == 0 ? QString() : QString::number(result.proxy.port));
        }
    }
    // An answer the check cannot use is told at once, as a failed query is.
    const SErrorCode refused = systemAnswerRefusal(result.error, result.proxy);
    if (refused.code == 0)
        setResultText(QColor(0, 0, 0), QString());
    else
        setResultText(QColor(255, 0, 0), systemProxyFailureText(refused));
    setEnabled(m_widgets.comboBoxProxyConfigType, true);
    setEnabled(m_widgets.buttonCheckConnection, !isConnectionCheckRunning());
}

void CNetworkOptions::onUiCheckNetworkConnectionStarted()
{
    setEnabled(m_widgets.buttonCheckConnection, false);
}

void CNetworkOptions::onUiCheckNetworkConnectionFinished()
{
    const SCheckNetworkConnection result = connectionCheckResult();
    if (quarvel::err::isOk(result.error))
        showCheckSucceeded(checkSucceededText());
    else
        showCheckFailed(result.error, !result.proxy.login.empty());
    setEnabled(m_widgets.buttonCheckConnection, true);
}

} // namespace thisapp
