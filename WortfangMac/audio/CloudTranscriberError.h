#pragma once

#include <QString>

// The two speech-to-text services; the raw value names the provider in the balance message.
enum class CloudASRProvider { elevenLabs, openAI };
QString rohwert(CloudASRProvider anbieter);

// Why cloud transcription gave no text, with the German texts the user sees.
struct CloudTranscriberError {
    // `zertifikat`: the service's certificate was refused (self-signed, expired, another name): no
    // connection came about, and the network is not to blame. `unlesbareAntwort`: the service
    // answered, but with something that is not its answer (not JSON: a proxy's or portal's page).
    // `antwortZuGross`: it answered with more than the client reads (`CloudTranscriber::hoechsteAntwort`).
    // `umleitung`: it answered with a redirect that is not followed (to an address that would
    // take the key elsewhere, or round and round).
    enum class Fall {
        badResponse,
        badKey,
        keinGuthaben,
        missingKey,
        emptyResult,
        tageslimit,
        netzOderZeit,
        zertifikat,
        unlesbareAntwort,
        antwortZuGross,
        umleitung
    };

    Fall fall = Fall::netzOderZeit;
    int status = 0;                                       // badResponse (-1: no HTTP answer) and badKey (401, 403)
    CloudASRProvider anbieter = CloudASRProvider::openAI; // keinGuthaben

    static CloudTranscriberError badResponse(int status) { return {Fall::badResponse, status, {}}; }
    static CloudTranscriberError badKey(int status) { return {Fall::badKey, status, {}}; }
    static CloudTranscriberError keinGuthaben(CloudASRProvider a) { return {Fall::keinGuthaben, 0, a}; }
    static CloudTranscriberError missingKey() { return {Fall::missingKey, 0, {}}; }
    static CloudTranscriberError emptyResult() { return {Fall::emptyResult, 0, {}}; }
    static CloudTranscriberError tageslimit() { return {Fall::tageslimit, 0, {}}; }
    static CloudTranscriberError netzOderZeit() { return {Fall::netzOderZeit, 0, {}}; }
    static CloudTranscriberError zertifikat() { return {Fall::zertifikat, 0, {}}; }
    static CloudTranscriberError unlesbareAntwort() { return {Fall::unlesbareAntwort, 0, {}}; }
    static CloudTranscriberError antwortZuGross() { return {Fall::antwortZuGross, 0, {}}; }
    static CloudTranscriberError umleitung() { return {Fall::umleitung, 0, {}}; }

    // The description ("Die beste Qualität ist nicht erreichbar (Fehler 500).").
    QString beschreibung() const;
    // The description without one trailing full stop; the controller's fallback message
    // "%1$@ — Geräte-Erkennung verwendet." is built from it.
    QString kurztext() const;

    bool operator==(const CloudTranscriberError& o) const;
};
