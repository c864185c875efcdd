#pragma once

#include "diktat/TextBereich.h"

#include <QString>

#include <optional>

// What the target capture reads of the system, one read per call. `Element` is a comparable identity
// of an accessibility element. An implementation blocks for its messages and is used on one worker
// thread for one capture; every failure of a read is a none (or false), never an error.
template <typename Element>
class MacZielQuelle {
public:
    virtual ~MacZielQuelle() = default;

    // The target program.
    virtual qint32 pid() const = 0;
    virtual std::optional<QString> bundleID() const = 0;
    virtual bool browser() const = 0;
    virtual qint32 eigenePid() const = 0;

    // Whether reading other programs is allowed at all, and whether a password field holds the
    // keyboard (then nothing is read).
    virtual bool vertraut() = 0;
    virtual bool sichereEingabe() = 0;

    // The element that holds the keyboard focus of the whole session, none when unknown.
    virtual std::optional<Element> systemFokus() = 0;
    virtual std::optional<qint32> prozessVon(const Element& element) = 0;
    // The target program's own focused element and focused window.
    virtual std::optional<Element> appFokus() = 0;
    virtual std::optional<Element> appFenster() = 0;
    virtual std::optional<Element> fensterVon(const Element& element) = 0;
    // A text field, text area or combo box that is not a password field.
    virtual bool lesbar(const Element& element) = 0;
    virtual std::optional<QString> titel(const Element& fenster) = 0;
    // Selection or caret in UTF-16 code units.
    virtual std::optional<TextBereich> auswahl(const Element& element) = 0;
    virtual std::optional<QString> text(const Element& element, TextBereich bereich) = 0;
    // Whether the process is a launcher or password panel that takes the focus over another program.
    virtual bool istPanel(qint32 pid) = 0;
};
