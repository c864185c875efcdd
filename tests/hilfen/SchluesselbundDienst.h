#pragma once

#include "FakeSchluesselbund.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>

#include <functional>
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
    // The person agreed in the prompts that are open (typed the password): the collection opens.
    void zustimmen();
    void promptsAbweisen();
    void setListetGesperrte(bool listet) { m_listetGesperrte = listet; }
    void setGibtGeheimnisseHeraus(bool gibt) { m_gibtHeraus = gibt; }
    void setOhneSammlung(bool ohne) { m_ohneSammlung = ohne; }
    void setZweiteSammlung(bool zweite) { m_zweite = zweite; }
    void setSucheFragt(bool fragt) { m_sucheFragt = fragt; }
    void setFragtBeimAendern(bool fragt) { m_fragtBeimAendern = fragt; }
    void setzen(const Merkmale& merkmale, const QByteArray& daten);
    std::optional<QByteArray> wert(const Merkmale& merkmale) const;
    QStringList aufrufe() const { return m_aufrufe; }

    bool handleMessage(const QDBusMessage& nachricht, const QDBusConnection& verbindung) override;
    QString introspect(const QString& pfad) const override;

private:
    enum class Art { dienst, sammlung, eintrag, sitzung, aufforderung, unbekannt };
    struct Eintrag {
        int sammlung = 0; // 0 "login", 1 "zweite"
        Merkmale merkmale;
        QString etikett;
        QByteArray geheimnis;
        QString inhaltstyp;
        qulonglong erstellt = 0;
        qulonglong geaendert = 0;
    };
    struct Aufforderung {
        QList<QDBusObjectPath> objekte; // unlocked on completion
        // What the person's yes does and completes with; none: an unlock.
        std::function<QVariant()> tat;
        bool gezeigt = false;
        bool beendet = false;
    };

    Art artVon(const QString& pfad, int* nummer) const;
    void behandeln(const QDBusMessage& m, Art art, int nummer);
    void dienstAufruf(const QDBusMessage& m);
    void sammlungAufruf(const QDBusMessage& m, int sammlung);
    void eintragAufruf(const QDBusMessage& m, int nummer);
    void aufforderungAufruf(const QDBusMessage& m, int nummer);
    void eigenschaftenAufruf(const QDBusMessage& m, Art art, int nummer);
    void selbstbeschreibung(const QDBusMessage& m) const;
    // Whether items of the first collection show as locked now.
    bool eintraegeGesperrt() const { return m_gesperrt && m_gibtHeraus; }
    bool sammlungDa(int sammlung) const { return sammlung == 0 ? !m_ohneSammlung : m_zweite; }
    // The collection the alias "default" names; -1: none.
    int standard() const { return m_zweite ? 1 : m_ohneSammlung ? -1 : 0; }
    // Whether an item of that collection is out of sight now.
    bool verborgen(int sammlung) const { return sammlung == 0 && m_gesperrt && !m_listetGesperrte; }
    bool inGesperrter(const QDBusObjectPath& objekt) const;
    QString eintragPfad(int nummer) const;
    int aufforderung(const QList<QDBusObjectPath>& objekte, std::function<QVariant()> tat = {});

    QVariantMap eigenschaften(Art art, int nummer) const;
    QList<int> finden(const Merkmale& gesucht) const;
    QList<QDBusObjectPath> bekannte(const QList<QDBusObjectPath>& pfade) const;
    int eintragen(const Merkmale& merkmale, const QString& etikett, const QByteArray& geheimnis,
                  const QString& inhaltstyp, bool ersetzen, int sammlung = 0);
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
    bool m_ohneSammlung = false;
    bool m_zweite = false;
    bool m_sucheFragt = false;
    bool m_fragtBeimAendern = false;
    // Calls held while silent, answered once it speaks again.
    QList<QDBusMessage> m_gehalten;
    // Searches held behind the unlock window they raised, answered once the person answers it.
    QList<QDBusMessage> m_suchfenster;
    qulonglong m_erstellt;
    QMap<int, Eintrag> m_eintraege;
    QSet<int> m_sitzungen;
    QMap<int, Aufforderung> m_aufforderungen;
    int m_naechste = 1; // the number of the next item, session or prompt
    QStringList m_aufrufe;
};
