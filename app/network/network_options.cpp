#include "app/network/network_options.h"

#include "app/network/system_proxy_query.h"
#include "app/network/detached_query.h"
#include "foundation/log/logger.h"

namespace thisapp {

namespace {

constexpr const char* logTag = "options";

bool errorLogEnabled()
{
    return quarvel::logger::internal::LogSender<char>::instance()->isEnabled(quarvel::logger::Error);
}

} // namespace

CNetworkOptions::CNetworkOptions(QObject* parent) : QObject(parent)
{
    m_curlPath.set(curlLibraryPath());
    m_query.set(&querySystemProxy);
    const QBrush black(QColor(0, 0, 0), Qt::SolidPattern);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        m_resultPalette.setBrush(group, QPalette::Text, black);
    m_queryThread.setTaskId(QuerySystemProxyTask);
    m_queryThread.setRunnable(this);
    m_checkThread.setTaskId(CheckConnectionTask);
    m_checkThread.setRunnable(this);
}

CNetworkOptions::~CNetworkOptions()
{
    close();
}

SErrorCode CNetworkOptions::run(std::uint32_t taskId, std::int64_t)
{
    if (taskId == QuerySystemProxyTask)
        runSystemProxyQuery();
    else if (taskId == CheckConnectionTask)
        runConnectionCheck();
    return {};
}

void CNetworkOptions::runSystemProxyQuery()
{
    if (!m_closing.get())
        emit notifyQuerySystemProxySettingsStarted();
    if (m_closing.get())
        return;
    NetProxyA proxy;
    SErrorCode error;
    if (!runDetachedQuery(m_query.get(), proxy, error, [this] { return m_closing.get(); }))
        return;
    {
        quarvel::sync::ScopedLock guard(&m_systemProxy);
        m_systemProxy.value().error = error;
        if (error.code == 0)
            m_systemProxy.value().proxy = proxy;
    }
    if (!m_closing.get())
        emit notifyQuerySystemProxySettingsFinished();
}

void CNetworkOptions::runConnectionCheck()
{
    if (!m_closing.get())
        emit notifyCheckNetworkConnectionStarted();
    SErrorChain chain;
    if (!m_closing.get()) {
        if (!m_curl.isLoaded()) {
            const std::string path = m_curlPath.get();
            chain = {m_curl.load(path.c_str()), {}, {}};
            if (chain.first.code != 0 && errorLogEnabled()) {
                quarvel::logger::logError(logTag) << "Failed to load cURL library. Error: "
                                                  << quarvel::err::errorText(chain) << ". Path: '" << path << "'.";
            }
        }
        if (m_curl.isLoaded()) {
            const NetProxyA request = m_check.get().proxy;
            std::uint32_t httpCode = 0;
            m_checker.check(chain, &httpCode, &m_curl, &request);
            if (!quarvel::err::isOk(chain) && errorLogEnabled()) {
                quarvel::logger::logError(logTag) << "Failed to check connection. Error: "
                                                  << quarvel::err::errorText(chain) << ". HTTP code: '"
                                                  << std::to_string(httpCode) << "'.";
            }
        }
        if (!m_curl.isLoaded() && quarvel::err::isOk(chain))
            chain.first = quarvel::err::libError(quarvel::err::LibraryNotAvailable);
    }
    {
        quarvel::sync::ScopedLock guard(&m_check);
        m_check.value().error = chain;
    }
    if (!m_closing.get())
        emit notifyCheckNetworkConnectionFinished();
}

bool CNetworkOptions::startSystemProxyQuery()
{
    if (m_closing.get() || m_queryThread.isRunning())
        return false;
    return m_queryThread.start().code == 0;
}

bool CNetworkOptions::startConnectionCheck(const NetProxyA& request)
{
    if (m_closing.get() || m_checkThread.isRunning())
        return false;
    m_check.set({request, SErrorChain()});
    return m_checkThread.start().code == 0;
}

bool CNetworkOptions::isSystemProxyQueryRunning()
{
    return m_queryThread.isRunning();
}

bool CNetworkOptions::isConnectionCheckRunning()
{
    return m_checkThread.isRunning();
}

CNetworkOptions::SGetSystemProxySettings CNetworkOptions::systemProxyResult()
{
    return m_systemProxy.get();
}

CNetworkOptions::SCheckNetworkConnection CNetworkOptions::connectionCheckResult()
{
    return m_check.get();
}

void CNetworkOptions::close()
{
    m_closing.set(true);
    m_checker.cancel();
    m_queryThread.wait();
    m_checkThread.wait();
}

void CNetworkOptions::setCurlLibraryPath(const std::string& path)
{
    m_curlPath.set(path);
}

void CNetworkOptions::setSystemProxyQuery(const ProxyQuery& query)
{
    m_query.set(query);
}

} // namespace thisapp
