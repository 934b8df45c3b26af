/*
 * Runs a small D-Bus service on a worker thread, so that a test can see which items a caller asked
 * to have shown. start() creates the main context and loop, launches the thread and waits for its
 * answer on whether the bus name was obtained. The thread then dispatches incoming calls until
 * stop() makes the loop quit, gives up the name and ends. The recorded URI lists are shared
 * between the two threads under a mutex.
 */
#include "fake_file_manager.h"

#include "desktop_session.h"

#include <gio/gio.h>

#include <future>
#include <mutex>
#include <thread>

namespace kestrane_test {

namespace {

// GDBus checks incoming calls against this description, so its argument types, a string array and
// a string, must agree with the "(as&s)" that onCall unpacks.
const char introspection[] = "<node><interface name='org.freedesktop.FileManager1'>"
                             "<method name='ShowItems'><arg type='as' name='URIs' direction='in'/>"
                             "<arg type='s' name='StartupId' direction='in'/></method>"
                             "</interface></node>";

} // namespace

struct FakeFileManager::Impl {
    std::thread thread;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    // Used by the worker thread alone: run() opens it and closes it.
    GDBusConnection* connection = nullptr;
    mutable std::mutex mutex;
    std::vector<std::vector<std::string>> shown;

    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        auto* impl = static_cast<Impl*>(self);
        if (g_strcmp0(method, "ShowItems") == 0) {
            GVariantIter* iter = nullptr;
            const gchar* startup = nullptr;
            // "as" allocates an iterator that must be freed below, while "&s" only borrows the
            // string from parameters.
            g_variant_get(parameters, "(as&s)", &iter, &startup);
            std::vector<std::string> uris;
            const gchar* uri = nullptr;
            while (g_variant_iter_next(iter, "&s", &uri))
                uris.emplace_back(uri);
            g_variant_iter_free(iter);
            // Recorded before the reply goes out, so a caller that has its answer finds the call
            // in shownItems() already.
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->shown.push_back(uris);
        }
        // A null value stands for an empty reply; this call also uses up the invocation.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    void run(std::promise<bool>& ready)
    {
        // Must come before the object is registered: GDBus delivers method calls to the context
        // that is the thread's default at registration, and this is the one the loop runs.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        connection = g_dbus_connection_new_for_address_sync(sessionBusAddress().c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        bool owned = false;
        if (connection) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
            static const GDBusInterfaceVTable vtable = {&Impl::onCall, nullptr, nullptr, {}};
            // The object is registered before the name is requested, so whoever finds the name on
            // the bus also finds the object behind it.
            g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", info->interfaces[0],
                &vtable, this, nullptr, nullptr);
            g_dbus_node_info_unref(info);
            // In the D-Bus protocol flag 4 means do not queue: if another connection has the name,
            // the answer comes back at once as something other than 1, the code for primary owner.
            GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply) {
                guint32 answer = 0;
                g_variant_get(reply, "(u)", &answer);
                owned = answer == 1;
                g_variant_unref(reply);
            }
        }
        if (error)
            g_error_free(error);
        ready.set_value(owned);
        // Without the name the loop is skipped and the thread goes straight to the cleanup.
        if (owned)
            g_main_loop_run(loop);
        if (connection) {
            // A synchronous call, so the bus has dealt with the release before the thread ends and
            // stop() returns from its join.
            GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", "org.freedesktop.FileManager1"),
                nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply)
                g_variant_unref(reply);
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
            connection = nullptr;
        }
        g_main_context_pop_thread_default(context);
    }
};

FakeFileManager::FakeFileManager()
    : impl_(std::make_unique<Impl>())
{
}

FakeFileManager::~FakeFileManager()
{
    // A std::thread destroyed while still joinable would terminate the program.
    stop();
}

bool FakeFileManager::start()
{
    // A context of its own keeps the service's calls off the default context.
    impl_->context = g_main_context_new();
    impl_->loop = g_main_loop_new(impl_->context, FALSE);
    std::promise<bool> ready;
    auto owned = ready.get_future();
    impl_->thread = std::thread([this, &ready] { impl_->run(ready); });
    if (owned.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return false;
    return owned.get();
}

void FakeFileManager::stop()
{
    // Never started or already stopped, so a repeated call does nothing.
    if (!impl_->thread.joinable())
        return;
    // Queues the quit as a source in the worker's context instead of calling it from here: a quit
    // that came before g_main_loop_run would be lost, while a queued one waits for the loop's
    // first turn.
    g_main_context_invoke(
        impl_->context,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        impl_->loop);
    // The worker uses the loop and the context until it ends, so they are released only after the
    // join.
    impl_->thread.join();
    g_main_loop_unref(impl_->loop);
    g_main_context_unref(impl_->context);
    impl_->loop = nullptr;
    impl_->context = nullptr;
}

std::vector<std::vector<std::string>> FakeFileManager::shownItems() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->shown;
}

} // namespace kestrane_test
