#pragma once

#include <QString>

// A failure of the cloud clean-up that the service itself names: an HTTP status it refused, a
// rejected key, an answer without text, a model that answered instead of cleaning, no balance, a
// daily limit. Carries the German description the user may see.
struct CleanupError {
    enum class Fall { badResponse, badKey, emptyResult, refused, keinGuthaben, tageslimit };

    Fall fall = Fall::badResponse;
    int status = 0; // badResponse and badKey: the HTTP status (-1: no HTTP answer)

    static CleanupError badResponse(int status) { return {Fall::badResponse, status}; }
    static CleanupError badKey(int status) { return {Fall::badKey, status}; }
    static CleanupError emptyResult() { return {Fall::emptyResult, 0}; }
    static CleanupError refused() { return {Fall::refused, 0}; }
    static CleanupError keinGuthaben() { return {Fall::keinGuthaben, 0}; }
    static CleanupError tageslimit() { return {Fall::tageslimit, 0}; }

    // "KI-Dienst antwortete mit Fehler 500." and so on.
    QString beschreibung() const;

    friend bool operator==(const CleanupError&, const CleanupError&) = default;
};
