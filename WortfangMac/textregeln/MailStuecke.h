#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// E-mail dictated in pieces: a salutation ("Hallo Anna"), body pieces, a closing ("Viele Grüße,
// Ben"). Recognises the role of a piece, formats salutations and closings in the usual German and
// English layout, and says how a piece joins the one pasted before it into the same e-mail.
// Word comparisons use a word's key: lower-cased (default mapping) with "ß" as "ss".
namespace MailStuecke {

enum class Rolle { anrede, gruss, rumpf };

// The stored texts "anrede", "gruss", "rumpf".
QString kennung(Rolle rolle);
std::optional<Rolle> rolleAus(const QString& kennung);

// A piece after a real paste; the delivery treats it as the previous piece while the target is the
// same and the paste lies at most 90 s back.
struct Einfuegung {
    std::optional<QString> bundleID;
    std::optional<qint64> titelHash;
    QDateTime zeit;
    QString modus;
    Rolle rolle = Rolle::rumpf;

    friend bool operator==(const Einfuegung&, const Einfuegung&) = default;
};

struct Gruss {
    QStringList formel; // the formula words as dictated (a lead-in such as "Danke und" included)
    QStringList name;   // the words after it
};

struct Anrede {
    QStringList anrede; // the opener words as dictated
    bool komma = false; // a comma followed the opener (and an addressee follows)
    QStringList rest;   // the addressee words as dictated
};

std::optional<Gruss> grussErkennen(const QString& text);
std::optional<Anrede> anredeErkennen(const QString& text);

// The formatted piece: a recognised salutation or closing in its layout, anything else trimmed.
QString formatieren(const QString& text, Rolle rolle);

// What to paste after the previous piece of the same e-mail; none where the delivery's ordinary
// joining applies.
std::optional<QString> fuge(const QString& text, Rolle rolle, std::optional<Rolle> vorige);

// Steps, exposed for tests.
QString ohneSchlusszeichen(const QString& text);
QStringList woerter(const QString& text);
bool namenGueltig(const QStringList& woerter);
QString anredeFormatieren(const QStringList& anrede, bool komma, const QStringList& rest);
QString grussFormatieren(const QStringList& formel, const QStringList& name);
QString schluessel(QStringView wort);

} // namespace MailStuecke
