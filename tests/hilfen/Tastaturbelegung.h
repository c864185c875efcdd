#pragma once

#include <QProcess>
#include <QString>
#include <QTest>

#include <cstdlib>

#include <xcb/xcb.h>
// The header names a struct member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

// The X server's keyboard layout for one test ("de": its ^ key is a dead key, @ is AltGr+Q; "de,us":
// two groups of one map, the first active; "us,us" with the variants "dvorak,": Dvorak, then US),
// set back afterwards with its first group active.
class Tastaturbelegung {
public:
    explicit Tastaturbelegung(const QString& belegung, const QString& varianten = QString())
    {
        QProcess abfrage;
        abfrage.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
        abfrage.waitForFinished();
        for (const QString& zeile : QString::fromUtf8(abfrage.readAllStandardOutput()).split(u'\n')) {
            if (zeile.startsWith(QLatin1String("layout:")))
                m_vorher = zeile.mid(7).trimmed();
            else if (zeile.startsWith(QLatin1String("variant:")))
                m_vorherVarianten = zeile.mid(8).trimmed();
        }
        m_gesetzt = !m_vorher.isEmpty() && belegen(belegung, varianten) && gruppeSperren(0);
    }
    ~Tastaturbelegung()
    {
        if (!m_vorher.isEmpty()) {
            belegen(m_vorher, m_vorherVarianten);
            gruppeSperren(0);
        }
    }
    Tastaturbelegung(const Tastaturbelegung&) = delete;
    Tastaturbelegung& operator=(const Tastaturbelegung&) = delete;
    bool gesetzt() const { return m_gesetzt; }

    // Makes group `gruppe` (0 to 3) the active one, as a desktop switching between the layouts of
    // one map does.
    static bool gruppeSperren(int gruppe)
    {
        xcb_connection_t* verbindung = xcb_connect(nullptr, nullptr);
        std::free(xcb_xkb_use_extension_reply(verbindung, xcb_xkb_use_extension(verbindung, 1, 0), nullptr));
        xcb_generic_error_t* fehler =
            xcb_request_check(verbindung, xcb_xkb_latch_lock_state_checked(verbindung, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                                                           quint8(gruppe), 0, 0, 0));
        const bool ok = !fehler && !xcb_connection_has_error(verbindung);
        std::free(fehler);
        xcb_disconnect(verbindung);
        // Until the clients have the new state.
        QTest::qWait(150);
        return ok;
    }

private:
    // The variants are always given: without them setxkbmap would keep those of the map before.
    static bool belegen(const QString& belegung, const QString& varianten)
    {
        const bool ok = QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), belegung,
                                                                        QStringLiteral("-variant"), varianten}) == 0;
        // Until the clients have the new mapping.
        QTest::qWait(150);
        return ok;
    }
    QString m_vorher;
    QString m_vorherVarianten;
    bool m_gesetzt = false;
};
