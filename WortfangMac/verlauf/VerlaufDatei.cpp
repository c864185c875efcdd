#include "verlauf/VerlaufDatei.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A piece of the file: [von, bis).
struct Spanne {
    qsizetype von = 0;
    qsizetype bis = 0;
};

bool leer(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The elements of the array whose "[" ends before `i`: each cut at a comma or the closing bracket
// outside strings and nested brackets. A file cut short ends its last element at its end; what
// follows the closing bracket, if anything but white space, counts as one more element.
QList<Spanne> elemente(QByteArrayView d, qsizetype i)
{
    QList<Spanne> liste;
    const qsizetype n = d.size();
    bool ende = false;
    while (!ende) {
        while (i < n && leer(d[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype von = i;
        int tiefe = 0;
        bool imText = false;
        bool maskiert = false;
        for (; i < n; ++i) {
            const char c = d[i];
            if (imText) {
                if (maskiert)
                    maskiert = false;
                else if (c == '\\')
                    maskiert = true;
                else if (c == '"')
                    imText = false;
            } else if (c == '"') {
                imText = true;
            } else if (c == '{' || c == '[') {
                ++tiefe;
            } else if ((c == '}' || c == ']') && tiefe > 0) {
                --tiefe;
            } else if ((c == ',' || c == ']') && tiefe == 0) {
                ende = c == ']';
                break;
            }
        }
        qsizetype bis = i;
        while (bis > von && leer(d[bis - 1]))
            --bis;
        // Ran off the end inside an element (a bracket of its own is missing): the array's closing
        // bracket was taken for one of its brackets, and is not part of it.
        if (i >= n && bis > von && d[bis - 1] == ']') {
            --bis;
            while (bis > von && leer(d[bis - 1]))
                --bis;
        }
        if (bis > von)
            liste.append({von, bis});
        ++i;
    }
    while (i < n && leer(d[i]))
        ++i;
    if (i < n)
        liste.append({i, n});
    return liste;
}

// A damaged element may have swallowed its neighbours (a lost quote turns what follows inside
// out, a lost brace takes the next entry in): cut it again wherever a new entry may begin, at a
// comma followed (perhaps after white space) by a "{". A cut inside a text only splits what does
// not read anyway; every piece is read on its own, and what does not read stays as it stood.
QList<Spanne> nachgeschnitten(QByteArrayView d, Spanne s)
{
    QList<Spanne> teile;
    qsizetype anfang = s.von;
    for (qsizetype i = s.von; i < s.bis; ++i) {
        if (d[i] != ',')
            continue;
        qsizetype j = i + 1;
        while (j < s.bis && leer(d[j]))
            ++j;
        if (j >= s.bis || d[j] != '{')
            continue;
        qsizetype ende = i;
        while (ende > anfang && leer(d[ende - 1]))
            --ende;
        teile.append({anfang, ende});
        anfang = j;
        i = j - 1;
    }
    teile.append({anfang, s.bis});
    return teile;
}

// The one JSON value a piece holds; none when it holds no such value.
std::optional<QJsonValue> wert(QByteArrayView stueck)
{
    QByteArray json;
    json.reserve(stueck.size() + 2);
    json.append('[').append(stueck).append(']');
    QJsonParseError fehler{};
    const QJsonDocument dokument = QJsonDocument::fromJson(json, &fehler);
    if (fehler.error != QJsonParseError::NoError || !dokument.isArray() || dokument.array().size() != 1)
        return std::nullopt;
    return dokument.array().first();
}

} // namespace

namespace VerlaufDatei {

std::optional<Gelesen> lesen(const QByteArray& daten, const std::atomic<bool>* abbruch)
{
    const QByteArrayView d(daten);
    qsizetype i = 0;
    while (i < d.size() && leer(d[i]))
        ++i;
    if (i >= d.size() || d[i] != '[')
        return std::nullopt;

    Gelesen gelesen;
    // What does not read and has not been handed over yet: neighbours join, with what stood
    // between them, so nothing of the file is dropped.
    std::optional<Spanne> offen;
    const auto abschliessen = [&] {
        if (offen)
            gelesen.unlesbar.append(daten.sliced(offen->von, offen->bis - offen->von));
        offen.reset();
    };
    const auto unlesbar = [&](Spanne s) {
        if (offen)
            offen->bis = s.bis;
        else
            offen = s;
    };
    const auto nehmen = [&](Spanne s, const QJsonValue& w) {
        std::optional<MacVerlaufEintrag> eintrag;
        if (w.isObject())
            eintrag = MacVerlaufEintrag::ausJson(w.toObject());
        if (!eintrag) {
            unlesbar(s);
            return;
        }
        abschliessen();
        gelesen.eintraege.append(std::move(*eintrag));
    };
    for (const Spanne& s : elemente(d, i + 1)) {
        if (abbruch && abbruch->load(std::memory_order_relaxed))
            break;
        if (const std::optional<QJsonValue> w = wert(d.sliced(s.von, s.bis - s.von))) {
            nehmen(s, *w);
            continue;
        }
        gelesen.beschaedigt = true;
        for (const Spanne& teil : nachgeschnitten(d, s)) {
            if (const std::optional<QJsonValue> w = wert(d.sliced(teil.von, teil.bis - teil.von)))
                nehmen(teil, *w);
            else
                unlesbar(teil);
        }
    }
    abschliessen();
    return gelesen;
}

QByteArray beiseiteText(const QByteArrayList& unlesbar)
{
    return '[' + unlesbar.join(',') + ']';
}

} // namespace VerlaufDatei
