#pragma once

#include "FakeSchluesselbund.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>

#include <optional>

// The fake keyring's objects on its own connection: the service, the collection, its items, the
// sessions and the prompts. Served from raw messages, so an answer can be held back or never sent.
// Lives on the fake's thread; everything here is called there.
class SchluesselbundDienst final : public QDBusVirtualObject {
    Q_OBJECT
public:
    using Merkmale = QMap<QString, QString>;
    using Verhalten = FakeSchluesselbund::Verhalten;

    SchluesselbundDienst();

    // Connects and takes the service's name; false when that failed.
    bool betreten(const QString& busAdresse);
    void verlassen();
    bool imBus() const { return m_bus.has_value(); }

    void setVerhalten(Verhalten verhalten, const QString& nurMethode);
    void setGesperrt(bool gesperrt);
    bool gesperrt() const { return m_gesperrt; }
    void promptsAbweisen();
    void setListetGesperrte(bool listet) { m_listetGesperrte = listet; }
    void setGibtGeheimnisseHeraus(bool gibt) { m_gibtHeraus = gibt; }
    void setzen(const Merkmale& merkmale, const QByteArray& daten);
    std::optional<QByteArray> wert(const Merkmale& merkmale) const;
    QStringList aufrufe() const { return m_aufrufe; }

    bool handleMessage(const QDBusMessage& nachricht, const QDBusConnection& verbindung) override;
    QString introspect(const QString& pfad) const override;

private:
    enum class Art { dienst, sammlung, eintrag, sitzung, aufforderung, unbekannt };
    struct Eintrag {
        Merkmale merkmale;
        QString etikett;
        QByteArray geheimnis;
        QString inhaltstyp;
        qulonglong erstellt = 0;
        qulonglong geaendert = 0;
    };
    struct Aufforderung {
        QList<QDBusObjectPath> objekte; // unlocked on completion
        bool gezeigt = false;
        bool beendet = false;
    };

    Art artVon(const QString& pfad, int* nummer) const;
    void behandeln(const QDBusMessage& m, Art art, int nummer);
    void dienstAufruf(const QDBusMessage& m);
    void sammlungAufruf(const QDBusMessage& m);
    void eintragAufruf(const QDBusMessage& m, int nummer);
    void aufforderungAufruf(const QDBusMessage& m, int nummer);
    void eigenschaftenAufruf(const QDBusMessage& m, Art art, int nummer);
    void selbstbeschreibung(const QDBusMessage& m) const;
    // Whether items show as locked now.
    bool eintraegeGesperrt() const { return m_gesperrt && m_gibtHeraus; }

    QVariantMap eigenschaften(Art art, int nummer) const;
    QList<int> finden(const Merkmale& gesucht) const;
    QList<QDBusObjectPath> bekannte(const QList<QDBusObjectPath>& pfade) const;
    int eintragen(const Merkmale& merkmale, const QString& etikett, const QByteArray& geheimnis,
                  const QString& inhaltstyp, bool ersetzen);
    void aufforderungBeenden(int nummer, bool abgelehnt);
    void antworten(const QDBusMessage& m, const QVariantList& werte = {}) const;
    void fehler(const QDBusMessage& m, const QString& name, const QString& text) const;
    void signalSenden(const QString& pfad, const QString& schnittstelle, const QString& name,
                      const QVariantList& werte) const;
    void eigenschaftGeaendert(Art art, int nummer, const QString& name) const;

    std::optional<QDBusConnection> m_bus;
    QString m_verbindungsname;
    Verhalten m_verhalten = Verhalten::normal; // what a prompt does
    std::optional<Verhalten> m_ausfall;        // stumm or verschwindet
    QString m_nurMethode;
    bool m_fort = false; // leaving: nothing is answered any more
    bool m_gesperrt = false;
    bool m_listetGesperrte = true;
    bool m_gibtHeraus = true;
    // Calls held while silent, answered once it speaks again.
    QList<QDBusMessage> m_gehalten;
    qulonglong m_erstellt;
    QMap<int, Eintrag> m_eintraege;
    QSet<int> m_sitzungen;
    QMap<int, Aufforderung> m_aufforderungen;
    int m_naechste = 1; // the number of the next item, session or prompt
    QStringList m_aufrufe;
};
