// A stand-in for the desktop's notification server on the session bus, for the end-to-end
// tests. Writes one line per Notify call to FILE ("Notify<TAB>app<TAB>summary<TAB>body"),
// then prints "ready" once it owns the name.
//   notification-server-stub FILE [answer|silent]
// silent: takes every Notify call and never answers it (a hung server).

#include <gio/gio.h>

#include <cstdio>
#include <cstring>

namespace {

// Declares the one interface the stub serves. OnCall's unpacking format for Notify has to match
// the eight inputs listed here, and its replies have to match the listed outputs.
const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

// Shared with OnCall through the registration's user-data pointer. It lives in main's frame, and
// that frame stays alive while the main loop runs. next is the id the next answered Notify
// returns.
struct Stub {
    FILE* log = nullptr;
    bool silent = false;
    guint32 next = 1;
};

// Dispatches on the method name alone. Object path and interface are not checked, because only one
// object with one interface is registered.
void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* stub = static_cast<Stub*>(data);
    if (std::strcmp(method, "Notify") == 0) {
        const gchar* app = nullptr;
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        // The &s conversions point into parameters without copying. Each nullptr target skips its
        // argument, so only the first, fourth and fifth strings are read.
        g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, nullptr, nullptr, &summary, &body,
                      nullptr, nullptr, nullptr);
        std::fprintf(stub->log, "Notify\t%s\t%s\t%s\n", app, summary, body);
        // Flushing after every line lets a test read the file while the stub keeps running.
        std::fflush(stub->log);
        if (stub->silent) {
            // The extra reference keeps the invocation alive without a reply, so the caller waits
            // until its own timeout.
            g_object_ref(invocation);  // kept unanswered for good
            return;
        }
        // Ids run 1, 2, 3 in answer order. Silent calls never reach here, so they use up no id.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", stub->next++));
    } else if (std::strcmp(method, "GetCapabilities") == 0) {
        const gchar* caps[] = {"body", nullptr};
        // ^as builds a string array from a null-terminated C array, so the reply is the
        // one-element list ["body"].
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (std::strcmp(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(ssss)", "stub", "trq", "1", "1.2"));
    } else {
        // CloseNotification has no outputs, so a null value sends an empty reply. Any other method
        // of the interface gets the same reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [answer|silent]\n", argv[0]);
        return 2;
    }
    Stub stub;
    stub.log = std::fopen(argv[1], "a");
    // Any second argument other than "silent", including "answer" or a typo, gives the answering
    // mode.
    stub.silent = argc > 2 && std::strcmp(argv[2], "silent") == 0;
    if (stub.log == nullptr) return 1;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // Only the method-call handler is set; the property getter and setter are left null.
    const GDBusInterfaceVTable vtable{OnCall, nullptr, nullptr, {}};
    // The object is registered before the name is requested. A Notify sent as soon as the name is
    // owned therefore already finds a handler.
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                      &vtable, &stub, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.Notifications", 4U /*no queue*/),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    guint32 result = 0;
    // When the call fails, reply is null and result stays 0, which takes the failure path below.
    if (reply != nullptr) g_variant_get(reply, "(u)", &result);
    if (result != 1) {  // primary owner
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications\n");
        return 1;
    }
    // Printed only after the name is owned, so a test can wait for this line before sending
    // notifications.
    std::printf("ready\n");
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Nothing here quits the loop, so the process serves calls until it is stopped from outside.
    g_main_loop_run(loop);
    return 0;
}
