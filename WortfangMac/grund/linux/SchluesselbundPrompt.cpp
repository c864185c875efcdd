/*
 * Talks to the Secret Service in two stages: `anfragen` requests an unlock and learns whether a
 * prompt is needed, and `zeigen` puts that prompt up and blocks until it ends. `Reihe` keeps the
 * open prompts by daemon name, so a caller takes its turn with `beginnen` before either stage and
 * gives it back with `beenden`. The end of a prompt comes in through two callbacks that fill an
 * `Ausgang` on the stack of `zeigen`.
 */
#include "grund/linux/SchluesselbundPrompt.h"

#include <gio/gio.h>

#include <utility>

namespace {

constexpr const char* dienstPfad = "/org/freedesktop/secrets";
constexpr const char* dienstSchnittstelle = "org.freedesktop.Secret.Service";
constexpr const char* promptSchnittstelle = "org.freedesktop.Secret.Prompt";

struct Ausgang {
    bool beendet = false;
    // Starts as refused, so a prompt that ends without a valid answer never counts as agreement.
    bool abgelehnt = true;
    bool fort = false;
    GVariant* ergebnis = nullptr;
};

void beendet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* werte, gpointer daten)
{
    auto* ausgang = static_cast<Ausgang*>(daten);
    // Only the first well-formed answer is taken; a second would overwrite `ergebnis` and lose the
    // reference it holds.
    if (ausgang->beendet || !g_variant_is_of_type(werte, G_VARIANT_TYPE("(bv)")))
        return;
    gboolean abgelehnt = TRUE;
    g_variant_get(werte, "(bv)", &abgelehnt, &ausgang->ergebnis);
    ausgang->beendet = true;
    ausgang->abgelehnt = abgelehnt;
}

void verschwunden(GDBusConnection*, const gchar*, gpointer daten)
{
    static_cast<Ausgang*>(daten)->fort = true;
}

} // namespace

namespace SchluesselbundPrompt {

Reihe::Zug Reihe::beginnen(const std::string& daemon, bool warten, const std::function<void()>& wartetAufPerson,
                           const std::function<bool()>& nochGewollt)
{
    std::unique_lock<std::mutex> s(m_sperre);
    // Only the call whose insert succeeds owns the turn and must call `beenden`; the other two
    // results leave no entry behind.
    if (m_offen.insert(daemon).second)
        return Zug::eigener;
    if (!warten)
        return Zug::besetzt;
    wartetAufPerson();
    while (m_offen.count(daemon) > 0) {
        // The wait is cut into 200 ms pieces because nothing signals this condition when
        // `nochGewollt` turns false.
        m_bedingung.wait_for(s, std::chrono::milliseconds(200));
        if (!nochGewollt())
            return Zug::besetzt;
    }
    return Zug::gewartet;
}

void Reihe::beenden(const std::string& daemon)
{
    {
        const std::lock_guard<std::mutex> s(m_sperre);
        m_offen.erase(daemon);
    }
    // All waiters share one condition whatever their daemon, so each is woken and checks its own
    // name again.
    m_bedingung.notify_all();
}

std::optional<Anfrage> anfragen(GDBusConnection* bus, const std::string& daemon, const std::vector<std::string>& pfade)
{
    GVariantBuilder liste;
    g_variant_builder_init(&liste, G_VARIANT_TYPE("ao"));
    for (const std::string& pfad : pfade)
        g_variant_builder_add(&liste, "o", pfad.c_str());
    GError* fehler = nullptr;
    GVariant* antwort = g_dbus_connection_call_sync(bus, daemon.c_str(), dienstPfad, dienstSchnittstelle, "Unlock",
                                                    g_variant_new("(ao)", &liste), G_VARIANT_TYPE("(aoo)"),
                                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &fehler);
    if (!antwort) {
        g_error_free(fehler);
        return std::nullopt;
    }
    GVariant* offen = nullptr;
    const gchar* prompt = nullptr;
    // `offen` is a new reference, while `prompt` points into `antwort` and must be copied into the
    // result before `antwort` is released. The path "/" means no prompt: with two paths asked, two
    // returned and "/", the result is true and an empty string.
    g_variant_get(antwort, "(@ao&o)", &offen, &prompt);
    Anfrage a{g_variant_n_children(offen) == pfade.size(), g_strcmp0(prompt, "/") != 0 ? prompt : ""};
    g_variant_unref(offen);
    g_variant_unref(antwort);
    return a;
}

bool zeigen(GDBusConnection* bus, const std::string& daemon, const std::string& prompt,
            const std::function<bool(bool)>& unterwegs, const std::function<void()>& gezeigt, GVariant** ergebnis)
{
    Ausgang ausgang;
    // Both before the prompt is shown: its answer may come right after.
    const guint abo =
        g_dbus_connection_signal_subscribe(bus, daemon.c_str(), promptSchnittstelle, "Completed", prompt.c_str(),
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, beendet, &ausgang, nullptr);
    // Without this watch the loop below would have no way out if the daemon left before sending
    // its answer.
    const guint wache = g_bus_watch_name_on_connection(bus, daemon.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                       verschwunden, &ausgang, nullptr);
    GError* fehler = nullptr;
    GVariant* antwort = nullptr;
    // A caller that gave up meanwhile is asked nothing for.
    if (unterwegs(true)) {
        antwort = g_dbus_connection_call_sync(bus, daemon.c_str(), prompt.c_str(), promptSchnittstelle, "Prompt",
                                              g_variant_new("(s)", ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                              &fehler);
        // Shown before the request counts as answered: whoever waits on the answer sees the person.
        if (antwort)
            gezeigt();
        unterwegs(false);
    }
    if (antwort) {
        g_variant_unref(antwort);
        GMainContext* kontext = g_main_context_ref_thread_default();
        // Both callbacks run from this context, so an answer that arrived during the call above is
        // still queued here. There is no time limit.
        while (!ausgang.beendet && !ausgang.fort)
            g_main_context_iteration(kontext, TRUE);
        g_main_context_unref(kontext);
    } else if (fehler) {
        g_error_free(fehler);
    }
    // Both registrations hold a pointer to the local `ausgang` and must end before this function
    // returns.
    g_bus_unwatch_name(wache);
    g_dbus_connection_signal_unsubscribe(bus, abo);
    // `antwort` is only tested for null here; its reference was already given up.
    const bool ja = antwort && ausgang.beendet && !ausgang.abgelehnt;
    // On agreement the reference passes to the caller, who must release it; the exchange keeps the
    // lines below from releasing it too. Otherwise `*ergebnis` stays untouched.
    if (ja && ergebnis)
        *ergebnis = std::exchange(ausgang.ergebnis, nullptr);
    if (ausgang.ergebnis)
        g_variant_unref(ausgang.ergebnis);
    return ja;
}

} // namespace SchluesselbundPrompt
