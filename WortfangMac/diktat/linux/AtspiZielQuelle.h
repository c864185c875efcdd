#pragma once

#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacZielApp.h"
#include "diktat/MacZielQuelle.h"

#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QRectF>

#include <optional>

// The target capture's reads on AT-SPI, for one capture on the accessibility worker thread. An
// element is its identity (bus name and object path); every read is one message to its program.
// Text offsets are converted to UTF-16 units: GTK and most toolkits count Unicode characters, Qt
// counts UTF-16 units already. This process's own elements are never asked anything.
class AtspiZielQuelle final : public MacZielQuelle<MacAXIdentitaet> {
public:
    AtspiZielQuelle(const MacZielApp& app, bool vertraut);

    qint32 pid() const override { return m_app.pid; }
    std::optional<QString> bundleID() const override { return m_app.bundleID; }
    bool browser() const override { return m_app.browser; }
    qint32 eigenePid() const override;

    bool vertraut() override { return m_vertraut; }
    bool sichereEingabe() override;

    std::optional<MacAXIdentitaet> systemFokus() override;
    std::optional<qint32> prozessVon(const MacAXIdentitaet& element) override;
    std::optional<MacAXIdentitaet> appFokus() override;
    std::optional<MacAXIdentitaet> appFenster() override;
    std::optional<MacAXIdentitaet> fensterVon(const MacAXIdentitaet& element) override;
    bool lesbar(const MacAXIdentitaet& element) override;
    std::optional<QString> titel(const MacAXIdentitaet& fenster) override;
    std::optional<TextBereich> auswahl(const MacAXIdentitaet& element) override;
    std::optional<QString> text(const MacAXIdentitaet& element, TextBereich bereich) override;
    bool istPanel(qint32 pid) override;

    // The focused element: the session's, else the program's own.
    std::optional<MacAXIdentitaet> fokus();
    // The bounds of the selection, or of the caret, of an element in screen coordinates.
    std::optional<QRectF> caretRechteck(const MacAXIdentitaet& element);
    // The title of the program's focused window, trimmed.
    std::optional<QString> fenstertitel();

    // One method call to an element of another program (none for this process's own).
    std::optional<QDBusMessage> rufen(const MacAXIdentitaet& element, const QString& schnittstelle,
                                      const QString& methode, const QVariantList& argumente = {});

private:
    struct Textstand {
        bool utf16 = false;
        // For toolkits that count characters: the text from 0 to the end of the selection.
        std::optional<QString> vorne;
    };

    std::optional<MacAXIdentitaet> anwendung();
    bool eigenes(const MacAXIdentitaet& element);
    bool zaehltUtf16(const MacAXIdentitaet& element);
    // Kept by the worker until an event may have changed them, unless `frisch`.
    std::optional<quint64> zustaende(const MacAXIdentitaet& element, bool frisch = false);
    std::optional<uint> rolle(const MacAXIdentitaet& element);
    QList<MacAXIdentitaet> kinder(const MacAXIdentitaet& element);
    std::optional<MacAXIdentitaet> eltern(const MacAXIdentitaet& element);
    std::optional<QString> name(const MacAXIdentitaet& element);
    bool hatZustand(const MacAXIdentitaet& element, int zustand);
    std::optional<MacAXIdentitaet> tiefsterFokus(const MacAXIdentitaet& wurzel);
    bool hatText(const MacAXIdentitaet& element);
    std::optional<MacAXIdentitaet> gemerkterFokus(const QString& gemeldet);

    MacZielApp m_app;
    bool m_vertraut = false;
    std::optional<std::optional<MacAXIdentitaet>> m_anwendung;
    std::optional<std::optional<MacAXIdentitaet>> m_appFokus;
    std::optional<std::optional<MacAXIdentitaet>> m_systemFokus;
    QHash<QString, Textstand> m_texte;
};
