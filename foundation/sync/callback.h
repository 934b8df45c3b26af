#pragma once
// Collections of callbacks that they do not own. A notification calls the
// callbacks outside the collection's lock, so a callback may add, remove or
// notify on the same collection without blocking.

#include "foundation/errors/error_records.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace quarvel::callback {

template <typename T>
class ICallback {
public:
    virtual ~ICallback() = default;
    virtual void call(const T& value) = 0;
};

template <typename T>
class ICallbackHandler {
public:
    virtual ~ICallbackHandler() = default;
    // Calls every registered callback except `except` (null: every one).
    virtual void notify(ICallback<T>* except, const T& value) = 0;
};

template <typename T>
class ICallbackCollection {
public:
    virtual ~ICallbackCollection() = default;
    virtual SErrorCode add(ICallback<T>* callback) = 0;
    virtual SErrorCode remove(ICallback<T>* callback) = 0;
    virtual SErrorCode clear() = 0;
};

// An object that registers itself must remove itself before it is destroyed,
// and must outlive any notification that may still reach it.
template <typename T>
class CallbackHolder : public ICallbackHandler<T>, public ICallbackCollection<T> {
public:
    // The entries are shared only so a notification can hold its own copies;
    // they never own the callbacks.
    struct _TCallbackDeleter {
        void operator()(ICallback<T>*) const noexcept {}
    };

    CallbackHolder() = default;
    CallbackHolder(const CallbackHolder&) = delete;
    CallbackHolder& operator=(const CallbackHolder&) = delete;

    ~CallbackHolder() override
    {
        try {
            std::lock_guard<std::recursive_mutex> guard(m_mutex);
            m_entries.clear();
        } catch (...) {
            m_entries.clear();
        }
    }

    SErrorCode add(ICallback<T>* callback) override
    {
        if (!callback)
            return err::libError(err::NullPointer);
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (!find(callback))
            m_entries.emplace_back(callback, _TCallbackDeleter{});
        return err::ok();
    }

    SErrorCode remove(ICallback<T>* callback) override
    {
        if (!callback)
            return err::libError(err::NullPointer);
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [callback](const Entry& entry) { return entry.get() == callback; });
        if (found != m_entries.end())
            m_entries.erase(found);
        return err::ok();
    }

    SErrorCode clear() override
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_entries.clear();
        return err::ok();
    }

    // The set of callbacks is fixed when the notification starts: one added
    // meanwhile waits for the next notification, one removed meanwhile is
    // still called by this one.
    void notify(ICallback<T>* except, const T& value) override
    {
        std::vector<Entry> entries;
        {
            std::lock_guard<std::recursive_mutex> guard(m_mutex);
            entries = m_entries;
        }
        for (const Entry& entry : entries) {
            if (entry && entry.get() != except)
                entry->call(value);
        }
    }

    // Only under the mutex.
    std::shared_ptr<ICallback<T>> find(ICallback<T>* callback) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.get() == callback)
                return entry;
        }
        return {};
    }

private:
    using Entry = std::shared_ptr<ICallback<T>>;

    std::recursive_mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace quarvel::callback
