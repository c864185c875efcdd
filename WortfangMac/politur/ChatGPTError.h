#pragma once

#include <QString>

// A failure of the ChatGPT login or of a request to the ChatGPT backend, with its German text.
struct ChatGPTError {
    enum class Fall { tokenExchangeFailed, badResponse, notConnected, refreshFailed };

    Fall fall = Fall::notConnected;
    int status = 0; // tokenExchangeFailed: the token endpoint's status; badResponse: the backend's

    static ChatGPTError tokenExchangeFailed(int status) { return {Fall::tokenExchangeFailed, status}; }
    static ChatGPTError badResponse(int status) { return {Fall::badResponse, status}; }
    static ChatGPTError notConnected() { return {Fall::notConnected, 0}; }
    static ChatGPTError refreshFailed() { return {Fall::refreshFailed, 0}; }

    // "Login nicht abgeschlossen (HTTP 400)." and so on.
    QString beschreibung() const;

    friend bool operator==(const ChatGPTError&, const ChatGPTError&) = default;
};
