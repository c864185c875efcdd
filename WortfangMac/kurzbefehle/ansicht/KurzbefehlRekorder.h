#pragma once

#include <QKeySequenceEdit>

class Kurzbefehle;

// The recorder of one named shortcut: shows its combination, records a new one (the first chord
// of what is typed) or removes it with the clear button, and stores the result in the shortcut
// component. While it has the focus all global shortcuts are let go, so the keys reach it. Tab and
// Shift+Tab move the focus on as in any field (a plain Tab is no global shortcut), so the keyboard
// can leave the recorder again.
class KurzbefehlRekorder : public QKeySequenceEdit {
    Q_OBJECT
public:
    KurzbefehlRekorder(const QString& name, Kurzbefehle& kurzbefehle, QWidget* parent = nullptr);
    explicit KurzbefehlRekorder(const QString& name, QWidget* parent = nullptr);
    ~KurzbefehlRekorder() override;

    QString name() const { return m_name; }

Q_SIGNALS:
    // The stored shortcut of the name was changed here.
    void kuerzelGeaendert();

protected:
    bool event(QEvent* ereignis) override;
    void focusInEvent(QFocusEvent* ereignis) override;
    void focusOutEvent(QFocusEvent* ereignis) override;

private:
    void anzeigen();
    void uebernehmen();

    QString m_name;
    Kurzbefehle& m_kurzbefehle;
    bool m_pausiert = false;
    bool m_tasteLaeuft = false;
};
