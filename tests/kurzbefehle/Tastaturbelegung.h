#pragma once

#include <QProcess>
#include <QString>
#include <QTest>

// The X server's keyboard layout for one test ("de": its ^ key is a dead key, @ is AltGr+Q), set
// back afterwards.
class Tastaturbelegung {
public:
    explicit Tastaturbelegung(const QString& belegung)
    {
        QProcess abfrage;
        abfrage.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
        abfrage.waitForFinished();
        for (const QString& zeile : QString::fromUtf8(abfrage.readAllStandardOutput()).split(u'\n')) {
            if (zeile.startsWith(QLatin1String("layout:")))
                m_vorher = zeile.mid(7).trimmed();
        }
        m_gesetzt = !m_vorher.isEmpty() && belegen(belegung);
    }
    ~Tastaturbelegung()
    {
        if (!m_vorher.isEmpty())
            belegen(m_vorher);
    }
    Tastaturbelegung(const Tastaturbelegung&) = delete;
    Tastaturbelegung& operator=(const Tastaturbelegung&) = delete;
    bool gesetzt() const { return m_gesetzt; }

private:
    static bool belegen(const QString& belegung)
    {
        const bool ok = QProcess::execute(QStringLiteral("setxkbmap"), {belegung}) == 0;
        // Until the clients have the new mapping.
        QTest::qWait(150);
        return ok;
    }
    QString m_vorher;
    bool m_gesetzt = false;
};
