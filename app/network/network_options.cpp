/*
 * Runs the system proxy query and the connection test on two worker threads and passes their
 * results through locked records. A start function launches a worker, which enters run() with its
 * task id and gives the blocking work to a detached body while it polls m_closing. Each outcome is
 * stored before the finished signal is emitted, so a slot can read it at once. close() ends the
 * waiting and joins both workers; m_closing is never reset, so the start functions refuse from
 * then on.
 */
#include "app/network/network_options.h"

#include "app/network/system_proxy_query.h"
#include "app/network/detached_query.h"
#include "foundation/log/logger.h"

namespace thisapp {

namespace {

constexpr const char* logTag = "options";

} // namespace

CNetworkOptions::CNetworkOptions(QObject* parent) : QObject(parent)
{
    m_curlPath.set(curlLibraryPath());
    // The system is asked for the proxy of the address the test requests.
    m_query.set([checker = m_checker](SSystemProxy& answer) { return askSystemProxy(answer, checker->url()); });
    const QBrush black(QColor(0, 0, 0), Qt::SolidPattern);
    // Black is set for the three groups alike, so the text colour does not change when a widget is
    // disabled or its window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        m_resultPalette.setBrush(group, QPalette::Text, black);
    // Both threads run this same object; the task id is what lets run() tell them apart.
    m_queryThread.setTaskId(QuerySystemProxyTask);
    m_queryThread.setRunnable(this);
    m_checkThread.setTaskId(CheckConnectionTask);
    m_checkThread.setRunnable(this);
}

CNetworkOptions::~CNetworkOptions()
{
    // Joins the workers while the members and the run() override they use still exist. After an
    // earlier close() this only repeats it.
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
    // Closing may have begun while the signal was being emitted, and then no query is started.
    if (m_closing.get())
        return;
    SSystemProxy answer;
    SErrorCode error;
    // When closing ends the wait, the record keeps what an earlier query left in it.
    if (!runDetachedQuery(m_query.get(), answer, error, [this] { return m_closing.get(); }))
        return;
    {
        quarvel::sync::ScopedLock guard(&m_systemProxy);
        m_systemProxy.value().error = error;
        // After a failure the proxy of an earlier success stays in the record beside the new
        // error, so readers must check the error first.
        if (error.code == 0) {
            m_systemProxy.value().proxy = answer.proxy;
            m_systemProxy.value().servesHttps = answer.servesHttps;
        }
    }
    if (!m_closing.get())
        emit notifyQuerySystemProxySettingsFinished();
}

namespace {

// What the request's own thread hands back.
struct SCheckOutcome {
    std::string curlPath;
    // Kept apart from chain, which repeats it, so that the log can tell a load failure from a
    // failed request.
    SErrorCode loadError;
    SErrorChain chain;
    std::uint32_t httpCode = 0;
};

// The request's thread: binds libcurl on first use and sends the request.
// It may outlive the dialog (libcurl finishes a name lookup that hangs even
// after a cancel), so it works only on what it owns a share of.
void checkOnOwnThread(CurlApi& curl, CConnectionChecker& checker, const NetProxyA& request, bool followOtherScheme,
                      SCheckOutcome& outcome)
{
    // A proxy that cannot be used as typed is refused whether or not libcurl
    // is there to refuse it.
    outcome.chain = {proxyRefusal(request), {}, {}};
    // Returns before libcurl is loaded, so loadError stays zero and the log reports a failed
    // check.
    if (!quarvel::err::isOk(outcome.chain))
        return;
    // No lock guards curl: checks do not overlap, and a body is left running only after closing,
    // when no new check starts. A failed load is tried again by the next check.
    if (!curl.isLoaded()) {
        outcome.loadError = curl.load(outcome.curlPath.c_str());
        outcome.chain = {outcome.loadError, {}, {}};
    }
    if (curl.isLoaded())
        checker.check(outcome.chain, &outcome.httpCode, &curl, &request, followOtherScheme);
    else if (quarvel::err::isOk(outcome.chain))
        outcome.chain.first = quarvel::err::libError(quarvel::err::LibraryNotAvailable);
}

} // namespace

void CNetworkOptions::runConnectionCheck()
{
    if (!m_closing.get())
        emit notifyCheckNetworkConnectionStarted();
    SErrorChain chain;
    if (!m_closing.get()) {
        auto outcome = std::make_shared<SCheckOutcome>();
        outcome->curlPath = m_curlPath.get();
        const SCheckNetworkConnection exchange = m_check.get();
        // Captures copies and shared pointers but not this, because the body may outlive the
        // object. The last share of m_curl to go releases libcurl.
        const auto body = [outcome, exchange, curl = m_curl, checker = m_checker] {
            checkOnOwnThread(*curl, *checker, exchange.proxy, exchange.followOtherScheme, *outcome);
        };
        // outcome is read only on true; after false the body may still be writing to it.
        if (runDetached(body, [this] { return m_closing.get(); })) {
            chain = outcome->chain;
            if (quarvel::logger::isEnabled(quarvel::logger::Error)) {
                if (outcome->loadError.code != 0) {
                    quarvel::logger::logError(logTag) << "Failed to load cURL library. Error: "
                                                      << quarvel::err::errorText(chain) << ". Path: '"
                                                      << outcome->curlPath << "'.";
                } else if (!quarvel::err::isOk(chain)) {
                    quarvel::logger::logError(logTag) << "Failed to check connection. Error: "
                                                      << quarvel::err::errorText(chain) << ". HTTP code: '"
                                                      << std::to_string(outcome->httpCode) << "'.";
                }
            }
        } else {
            // Closed while the request still runs: it ends on its own thread.
            chain.first = quarvel::err::libError(quarvel::err::Canceled);
        }
    }
    {
        quarvel::sync::ScopedLock guard(&m_check);
        // Only the error is replaced, so the record still holds the request it belongs to.
        m_check.value().error = chain;
    }
    if (!m_closing.get())
        emit notifyCheckNetworkConnectionFinished();
}

bool CNetworkOptions::startSystemProxyQuery()
{
    if (m_closing.get() || m_queryThread.isRunning())
        return false;
    // True means that the thread started, not that the query succeeded.
    return m_queryThread.start().code == 0;
}

bool CNetworkOptions::startConnectionCheck(const NetProxyA& request, bool followOtherScheme)
{
    if (m_closing.get() || m_checkThread.isRunning())
        return false;
    // Stored before the start because the worker reads its request from here; this also wipes the
    // previous check's error.
    m_check.set({request, SErrorChain(), followOtherScheme});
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
    // Set before the waits, since the workers leave their polling only when they see it.
    m_closing.set(true);
    m_checker->cancel();
    m_queryThread.wait();
    m_checkThread.wait();
}

void CNetworkOptions::setCurlLibraryPath(const std::string& path)
{
    // Read when a check begins; once libcurl is bound, a new path has no effect.
    m_curlPath.set(path);
}

void CNetworkOptions::setSystemProxyQuery(const ProxyQuery& query)
{
    m_query.set(query);
}

} // namespace thisapp
