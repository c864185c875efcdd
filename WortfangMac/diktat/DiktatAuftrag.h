#pragma once

#include <QMetaType>
#include <QString>

// The job of the current run: a dictation, or an edit of a selected text by a spoken instruction.
// A plain value; two edits are equal when their selections are.
struct DiktatAuftrag {
    enum class Art { diktat, bearbeitung };

    Art art = Art::diktat;
    QString auswahl; // the selected text of an edit

    static DiktatAuftrag diktat() { return {}; }
    static DiktatAuftrag bearbeitung(const QString& auswahl) { return {Art::bearbeitung, auswahl}; }
    bool istBearbeitung() const { return art == Art::bearbeitung; }

    friend bool operator==(const DiktatAuftrag&, const DiktatAuftrag&) = default;
};

Q_DECLARE_METATYPE(DiktatAuftrag)
