#pragma once

#include <QString>
#include <QWidget>

class WerkbankZonenkopf;

// A section header of the kit whose reading changes while the tab is shown: the header is made
// anew when the reading differs.
class ModiKopf : public QWidget {
    Q_OBJECT
public:
    ModiKopf(const QString& titel, const QString& ablesung, QWidget* parent = nullptr);

    void setAblesung(const QString& ablesung);
    QString ablesung() const { return m_ablesung; }

private:
    QString m_titel;
    QString m_ablesung;
    WerkbankZonenkopf* m_kopf = nullptr;
};
