#pragma once

#include <QObject>

#include <optional>

// Where the desktop says whether it prefers dark or light. Lives on the main thread.
class FarbschemaQuelle : public QObject {
    Q_OBJECT
public:
    enum class Farbschema { keineVorgabe, dunkel, hell };

    using QObject::QObject;
    ~FarbschemaQuelle() override = default;

    // None while the desktop has not answered, or has no such setting.
    virtual std::optional<Farbschema> aktuell() const = 0;

Q_SIGNALS:
    void geaendert();
};
