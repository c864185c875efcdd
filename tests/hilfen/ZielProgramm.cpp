// A small Qt program that tests paste into, copy from and read through the accessibility bus. It has
// a line edit ("zeile"), a password field ("kennwort") and a text area ("flaeche"), and on request a
// second window ("Zweites Fenster") with a line edit of its own ("zweite"). It talks JSON lines:
// commands on stdin, events on stdout.
//
// Options: --titel <window title>, --fokus <field>, --ohneFenster 1 (no window: only a clipboard owner),
//   --klasse <name> (the class of its windows, WM_CLASS, by which programs are told apart: "XTerm"
//   stands in for xterm), --verwalter 1 (no window: a stand-in clipboard manager that fetches the
//   text of every new clipboard owner at once, markers or not; with --verzug <ms> that long after the
//   change; with --uebernimmt 1 it then takes the clipboard over with every target of a content marked
//   transient, to keep it alive, as some managers keep what is about to vanish), --sichert 1 (no window: a stand-in
//   clipboard manager that keeps the content of a program that ends, by the clipboard manager
//   protocol: it owns CLIPBOARD_MANAGER, and when an owner that ends asks it to convert SAVE_TARGETS it
//   copies every target of the clipboard and becomes its owner).
// Commands: {"befehl":"text","feld":..,"text":..}, {"befehl":"cursor","feld":..,"pos":n},
//   {"befehl":"auswahl","feld":..,"anfang":n,"laenge":n}, {"befehl":"fokus","feld":..},
//   {"befehl":"titel","text":..}, {"befehl":"zustand"}, {"befehl":"nurLesen","feld":..,"an":bool},
//   {"befehl":"zweitesFenster","an":bool} (shows or hides the second window),
//   {"befehl":"hauptfenster","an":bool} (shows or closes the first one),
//   {"befehl":"fensterZerstoeren"} (its first window's X window is destroyed, the program runs on),
//   {"befehl":"ablage","typen":{"<mime>":"<base64>"...},"reihenfolge":[..]} (becomes the clipboard owner),
//   {"befehl":"ablageLeeren"} (gives up the clipboard it owns: no owner is left),
//   {"befehl":"spaet","ms":n} (from now on busy for n ms whenever Ctrl+V or Ctrl+C reaches a field,
//   before it handles the keys: a busy office window, a remote session; 0 ends it; with "einmal":true
//   only for the next one), {"befehl":"zweiteVerbindung","an":bool} (Ctrl+V in a line edit fetches the
//   clipboard's text through a second X connection of this process, as some toolkits and remote
//   sessions do, and inserts it), {"befehl":"ende"}.
// Events: {"ereignis":"bereit","pid":n}, {"ereignis":"text","feld":..,"text":..},
//   {"ereignis":"zustand","zeile":..,"kennwort":..,"flaeche":..,"zweite":..},
//   {"ereignis":"abgeholt","typ":..} whenever another program fetches a target of its clipboard,
//   {"ereignis":"ablageLeer","leer":bool} after giving up the clipboard,
//   {"ereignis":"return","feld":..} when Return is pressed in a line edit,
//   {"ereignis":"spaet"} and {"ereignis":"wach"} around a busy spell,
//   {"ereignis":"zweiteVerbindung","text":..} after such a fetch (no "text" when nothing came),
//   {"ereignis":"verwaltet","text":..} whenever the stand-in clipboard manager has fetched a text,
//   {"ereignis":"uebernommen","text":..} when it has taken a content over,
//   {"ereignis":"gesichert","text":..,"typen":[..]} when it has taken over an ending owner's content.
#include "Befehlszeilen.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

void melden(const QJsonObject& ereignis)
{
    const QByteArray zeile = QJsonDocument(ereignis).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(zeile.constData(), 1, size_t(zeile.size()), stdout);
    std::fflush(stdout);
}

// Clipboard content that reports every fetch.
class MeldendeDaten final : public QMimeData {
public:
    MeldendeDaten(QStringList reihenfolge, QHash<QString, QByteArray> daten)
        : m_reihenfolge(std::move(reihenfolge))
        , m_daten(std::move(daten))
    {}
    QStringList formats() const override { return m_reihenfolge; }
    bool hasFormat(const QString& typ) const override { return m_daten.contains(typ); }

protected:
    QVariant retrieveData(const QString& typ, QMetaType) const override
    {
        if (!m_daten.contains(typ))
            return QVariant();
        melden({{QStringLiteral("ereignis"), QStringLiteral("abgeholt")}, {QStringLiteral("typ"), typ}});
        return m_daten.value(typ);
    }

private:
    QStringList m_reihenfolge;
    QHash<QString, QByteArray> m_daten;
};

xcb_atom_t atom(xcb_connection_t* x, const char* name)
{
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t ergebnis = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(a);
    return ergebnis;
}

// The clipboard's UTF-8 text, asked for on a connection of its own and waited for at most 3 s.
std::optional<QByteArray> ueberZweiteVerbindung()
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    std::optional<QByteArray> text;
    if (!xcb_connection_has_error(x)) {
        const xcb_atom_t auswahl = atom(x, "CLIPBOARD");
        const xcb_atom_t utf8 = atom(x, "UTF8_STRING");
        const xcb_atom_t ablage = atom(x, "ZIELPROGRAMM_ABLAGE");
        const xcb_window_t fenster = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, fenster, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root, 0, 0,
                          1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_convert_selection(x, fenster, auswahl, utf8, ablage, XCB_CURRENT_TIME);
        xcb_flush(x);
        for (int i = 0; i < 3000 && !text; ++i) {
            xcb_generic_event_t* e = xcb_poll_for_event(x);
            if (!e) {
                QThread::msleep(1);
                continue;
            }
            if ((e->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
                if (n->property == XCB_ATOM_NONE) {
                    std::free(e);
                    break;
                }
                xcb_get_property_reply_t* w = xcb_get_property_reply(
                    x, xcb_get_property(x, 1, fenster, ablage, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
                if (w)
                    text = QByteArray(static_cast<const char*>(xcb_get_property_value(w)),
                                      xcb_get_property_value_length(w));
                std::free(w);
            }
            std::free(e);
        }
    }
    xcb_disconnect(x);
    return text;
}

// The keeping part of a clipboard manager: an owner that ends hands it the clipboard's content.
class Ablagesicherer final : public QObject {
public:
    ~Ablagesicherer() override
    {
        if (m_x)
            xcb_disconnect(m_x);
    }

    bool starten()
    {
        m_x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_x))
            return false;
        m_verwalter = atom(m_x, "CLIPBOARD_MANAGER");
        m_sichern = atom(m_x, "SAVE_TARGETS");
        m_fenster = xcb_generate_id(m_x);
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_fenster, xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root,
                          0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_x, m_fenster, m_verwalter, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* besitz =
            xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, m_verwalter), nullptr);
        const bool meins = besitz && besitz->owner == m_fenster;
        std::free(besitz);
        if (!meins)
            return false;
        m_melder = new QSocketNotifier(xcb_get_file_descriptor(m_x), QSocketNotifier::Read, this);
        connect(m_melder, &QSocketNotifier::activated, this, [this] { lesen(); });
        return true;
    }

private:
    void lesen()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_x)) {
            if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                beantworten(*reinterpret_cast<const xcb_selection_request_event_t*>(e));
            std::free(e);
        }
    }

    void beantworten(const xcb_selection_request_event_t& anfrage)
    {
        xcb_selection_notify_event_t antwort{};
        antwort.response_type = XCB_SELECTION_NOTIFY;
        antwort.requestor = anfrage.requestor;
        antwort.selection = anfrage.selection;
        antwort.target = anfrage.target;
        antwort.time = anfrage.time;
        antwort.property = XCB_ATOM_NONE;
        if (anfrage.selection == m_verwalter && anfrage.target == m_sichern) {
            // The owner serves its targets while it waits for this answer.
            QClipboard* ablage = QGuiApplication::clipboard();
            const QMimeData* jetzt = ablage->mimeData(QClipboard::Clipboard);
            QHash<QString, QByteArray> daten;
            QStringList typen;
            if (jetzt) {
                for (const QString& typ : jetzt->formats()) {
                    const QByteArray bytes = jetzt->data(typ);
                    typen.append(typ);
                    daten.insert(typ, bytes);
                }
            }
            const QString text = QString::fromUtf8(daten.value(QStringLiteral("text/plain")));
            ablage->setMimeData(new MeldendeDaten(typen, daten), QClipboard::Clipboard);
            melden({{QStringLiteral("ereignis"), QStringLiteral("gesichert")},
                    {QStringLiteral("text"), text},
                    {QStringLiteral("typen"), QJsonArray::fromStringList(typen)}});
            antwort.property = anfrage.property != XCB_ATOM_NONE ? anfrage.property : anfrage.target;
        }
        xcb_send_event(m_x, 0, anfrage.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&antwort));
        xcb_flush(m_x);
    }

    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_fenster = XCB_WINDOW_NONE;
    xcb_atom_t m_verwalter = XCB_ATOM_NONE;
    xcb_atom_t m_sichern = XCB_ATOM_NONE;
    QSocketNotifier* m_melder = nullptr;
};

// Holds up Ctrl+V and Ctrl+C on their way to a field: the program is busy when the keys come. And,
// when asked to, takes Ctrl+V in a line edit to fetch the text through a second connection.
class Verzoegerer final : public QObject {
public:
    int ms = 0;
    bool einmal = false;
    bool zweiteVerbindung = false;

protected:
    bool eventFilter(QObject* ziel, QEvent* ereignis) override
    {
        if (ereignis->type() != QEvent::KeyPress || ziel != QApplication::focusWidget())
            return false;
        const auto* taste = static_cast<const QKeyEvent*>(ereignis);
        if (!(taste->modifiers() & Qt::ControlModifier) || (taste->key() != Qt::Key_V && taste->key() != Qt::Key_C))
            return false;
        if (ms > 0) {
            melden({{QStringLiteral("ereignis"), QStringLiteral("spaet")}});
            QThread::msleep(ulong(ms));
            melden({{QStringLiteral("ereignis"), QStringLiteral("wach")}});
            if (einmal)
                ms = 0;
        }
        auto* zeile = qobject_cast<QLineEdit*>(ziel);
        if (!zweiteVerbindung || taste->key() != Qt::Key_V || !zeile)
            return false;
        const std::optional<QByteArray> text = ueberZweiteVerbindung();
        QJsonObject bericht{{QStringLiteral("ereignis"), QStringLiteral("zweiteVerbindung")}};
        if (text) {
            bericht.insert(QStringLiteral("text"), QString::fromUtf8(*text));
            zeile->insert(QString::fromUtf8(*text));
        }
        melden(bericht);
        return true;
    }
};

class Ziel : public QWidget {
public:
    Ziel()
    {
        auto* spalte = new QVBoxLayout(this);
        m_zeile.setObjectName(QStringLiteral("zeile"));
        m_kennwort.setObjectName(QStringLiteral("kennwort"));
        m_kennwort.setEchoMode(QLineEdit::Password);
        m_flaeche.setObjectName(QStringLiteral("flaeche"));
        m_flaeche.setAcceptRichText(false);
        qApp->installEventFilter(&m_verzoegerer);
        spalte->addWidget(&m_zeile);
        spalte->addWidget(&m_kennwort);
        spalte->addWidget(&m_flaeche);
        resize(420, 260);
        const auto textMelden = [](const QString& feld, const QString& text) {
            melden({{QStringLiteral("ereignis"), QStringLiteral("text")},
                    {QStringLiteral("feld"), feld},
                    {QStringLiteral("text"), text}});
        };
        connect(&m_zeile, &QLineEdit::textChanged, this,
                [textMelden](const QString& t) { textMelden(QStringLiteral("zeile"), t); });
        connect(&m_zeile, &QLineEdit::returnPressed, this, [] {
            melden({{QStringLiteral("ereignis"), QStringLiteral("return")},
                    {QStringLiteral("feld"), QStringLiteral("zeile")}});
        });
        connect(&m_kennwort, &QLineEdit::textChanged, this,
                [textMelden](const QString& t) { textMelden(QStringLiteral("kennwort"), t); });
        connect(&m_flaeche, &QTextEdit::textChanged, this,
                [this, textMelden] { textMelden(QStringLiteral("flaeche"), m_flaeche.toPlainText()); });
        // Another window of the same process, as a browser or an office suite keeps them.
        m_zweitesFenster.setWindowTitle(QStringLiteral("Zweites Fenster"));
        m_zweite.setObjectName(QStringLiteral("zweite"));
        (new QVBoxLayout(&m_zweitesFenster))->addWidget(&m_zweite);
        m_zweitesFenster.resize(320, 80);
        connect(&m_zweite, &QLineEdit::textChanged, this,
                [textMelden](const QString& t) { textMelden(QStringLiteral("zweite"), t); });
    }

    void ausfuehren(const QJsonObject& b)
    {
        const QString befehl = b.value(QStringLiteral("befehl")).toString();
        const QString feld = b.value(QStringLiteral("feld")).toString();
        QLineEdit* zeile = feld == QStringLiteral("kennwort") ? &m_kennwort
                           : feld == QStringLiteral("zweite") ? &m_zweite
                                                              : &m_zeile;
        const bool flaeche = feld == QStringLiteral("flaeche");
        if (befehl == QStringLiteral("text")) {
            const QString text = b.value(QStringLiteral("text")).toString();
            if (flaeche)
                m_flaeche.setPlainText(text);
            else
                zeile->setText(text);
        } else if (befehl == QStringLiteral("cursor") || befehl == QStringLiteral("auswahl")) {
            const int anfang =
                b.value(befehl == QStringLiteral("cursor") ? QStringLiteral("pos") : QStringLiteral("anfang")).toInt();
            const int laenge = b.value(QStringLiteral("laenge")).toInt();
            if (flaeche) {
                QTextCursor c = m_flaeche.textCursor();
                c.setPosition(anfang);
                if (laenge > 0)
                    c.setPosition(anfang + laenge, QTextCursor::KeepAnchor);
                m_flaeche.setTextCursor(c);
            } else if (laenge > 0) {
                zeile->setSelection(anfang, laenge);
            } else {
                zeile->setCursorPosition(anfang);
            }
        } else if (befehl == QStringLiteral("fokus")) {
            activateWindow();
            if (flaeche)
                m_flaeche.setFocus();
            else
                zeile->setFocus();
        } else if (befehl == QStringLiteral("nurLesen")) {
            if (flaeche)
                m_flaeche.setReadOnly(b.value(QStringLiteral("an")).toBool());
            else
                zeile->setReadOnly(b.value(QStringLiteral("an")).toBool());
        } else if (befehl == QStringLiteral("zweitesFenster")) {
            m_zweitesFenster.setVisible(b.value(QStringLiteral("an")).toBool());
        } else if (befehl == QStringLiteral("hauptfenster")) {
            setVisible(b.value(QStringLiteral("an")).toBool());
        } else if (befehl == QStringLiteral("fensterZerstoeren")) {
            if (QWindow* fenster = windowHandle())
                fenster->destroy();
            melden({{QStringLiteral("ereignis"), QStringLiteral("fensterZu")}});
        } else if (befehl == QStringLiteral("titel")) {
            setWindowTitle(b.value(QStringLiteral("text")).toString());
        } else if (befehl == QStringLiteral("zustand")) {
            melden({{QStringLiteral("ereignis"), QStringLiteral("zustand")},
                    {QStringLiteral("zeile"), m_zeile.text()},
                    {QStringLiteral("kennwort"), m_kennwort.text()},
                    {QStringLiteral("flaeche"), m_flaeche.toPlainText()},
                    {QStringLiteral("zweite"), m_zweite.text()}});
        } else if (befehl == QStringLiteral("ablage")) {
            QHash<QString, QByteArray> daten;
            const QJsonObject typen = b.value(QStringLiteral("typen")).toObject();
            for (auto it = typen.begin(); it != typen.end(); ++it)
                daten.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
            QStringList reihenfolge;
            for (const QJsonValue& t : b.value(QStringLiteral("reihenfolge")).toArray())
                reihenfolge.append(t.toString());
            QGuiApplication::clipboard()->setMimeData(new MeldendeDaten(reihenfolge, daten), QClipboard::Clipboard);
            melden({{QStringLiteral("ereignis"), QStringLiteral("ablage")}});
        } else if (befehl == QStringLiteral("ablageLeeren")) {
            QClipboard* ablage = QGuiApplication::clipboard();
            const bool besass = ablage->ownsClipboard();
            ablage->clear(QClipboard::Clipboard);
            melden({{QStringLiteral("ereignis"), QStringLiteral("ablageLeer")}, {QStringLiteral("leer"), besass}});
        } else if (befehl == QStringLiteral("spaet")) {
            m_verzoegerer.ms = b.value(QStringLiteral("ms")).toInt();
            m_verzoegerer.einmal = b.value(QStringLiteral("einmal")).toBool();
        } else if (befehl == QStringLiteral("zweiteVerbindung")) {
            m_verzoegerer.zweiteVerbindung = b.value(QStringLiteral("an")).toBool();
        } else if (befehl == QStringLiteral("ende")) {
            QCoreApplication::quit();
        }
    }

    Verzoegerer m_verzoegerer;
    QLineEdit m_zeile;
    QLineEdit m_kennwort;
    QTextEdit m_flaeche;
    QWidget m_zweitesFenster;
    QLineEdit m_zweite;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zielprogramm"));
    Ziel fenster;
    fenster.setWindowTitle(QStringLiteral("Zielprogramm"));
    QString fokus = QStringLiteral("zeile");
    bool zeigen = true;
    bool verwalter = false;
    bool sichert = false;
    bool uebernimmt = false;
    int verzug = 0;
    const QStringList argumente = QCoreApplication::arguments();
    for (int i = 1; i + 1 < argumente.size(); ++i) {
        if (argumente.at(i) == QStringLiteral("--titel"))
            fenster.setWindowTitle(argumente.at(i + 1));
        else if (argumente.at(i) == QStringLiteral("--fokus"))
            fokus = argumente.at(i + 1);
        else if (argumente.at(i) == QStringLiteral("--ohneFenster"))
            zeigen = false;
        else if (argumente.at(i) == QStringLiteral("--klasse"))
            QApplication::setApplicationName(argumente.at(i + 1)); // read when the first window is made
        else if (argumente.at(i) == QStringLiteral("--verwalter"))
            verwalter = true;
        else if (argumente.at(i) == QStringLiteral("--sichert"))
            sichert = true;
        else if (argumente.at(i) == QStringLiteral("--uebernimmt"))
            uebernimmt = true;
        else if (argumente.at(i) == QStringLiteral("--verzug"))
            verzug = argumente.at(i + 1).toInt();
    }
    Ablagesicherer sicherer;
    if (sichert) {
        zeigen = false;
        if (!sicherer.starten())
            return 1;
    }
    if (verwalter) {
        zeigen = false;
        QClipboard* ablage = QGuiApplication::clipboard();
        // The changes seen so far: a late look at one that a newer change has replaced is dropped.
        auto wechsel = std::make_shared<int>(0);
        const auto verwalten = [ablage, uebernimmt, wechsel](int gesehen) {
            if (ablage->ownsClipboard() || gesehen != *wechsel)
                return;
            const QMimeData* jetzt = ablage->mimeData(QClipboard::Clipboard);
            const QString text = ablage->text(QClipboard::Clipboard);
            melden({{QStringLiteral("ereignis"), QStringLiteral("verwaltet")}, {QStringLiteral("text"), text}});
            if (!uebernimmt || !jetzt || !jetzt->hasFormat(QStringLiteral("org.nspasteboard.TransientType")))
                return;
            QHash<QString, QByteArray> daten;
            const QStringList typen = jetzt->formats();
            for (const QString& typ : typen)
                daten.insert(typ, jetzt->data(typ));
            ablage->setMimeData(new MeldendeDaten(typen, daten), QClipboard::Clipboard);
            melden({{QStringLiteral("ereignis"), QStringLiteral("uebernommen")}, {QStringLiteral("text"), text}});
        };
        QObject::connect(ablage, &QClipboard::dataChanged, &fenster, [&fenster, verwalten, verzug, wechsel] {
            const int gesehen = ++*wechsel;
            if (verzug > 0)
                QTimer::singleShot(verzug, &fenster, [verwalten, gesehen] { verwalten(gesehen); });
            else
                verwalten(gesehen);
        });
    }

    befehleLesen(&fenster, [&fenster](const QJsonObject& befehl) { fenster.ausfuehren(befehl); });

    if (zeigen) {
        fenster.show();
        fenster.ausfuehren({{QStringLiteral("befehl"), QStringLiteral("fokus")}, {QStringLiteral("feld"), fokus}});
    }
    melden({{QStringLiteral("ereignis"), QStringLiteral("bereit")}, {QStringLiteral("pid"), qint64(getpid())}});
    return app.exec();
}
