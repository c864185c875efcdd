#pragma once

// Which jobs the stored API keys serve, read from the secret store at one moment. A view keeps one
// and reads it again when it is shown, on the key-changed notice and when the application becomes
// active, so drawing never waits on the secret store. A plain value.
struct Schluessellage {
    bool erkennung = false; // a key serves cloud recognition (Einstellungen::openAISchluessel)
    bool politur = false;   // at least one key serves the own-key polish route
    // The keychain could not say what one of the two accounts holds (locked, gone, silent): a key
    // may be stored that the two answers above do not know of.
    bool gesperrt = false;

    // The two answers now; reads the secret store.
    static Schluessellage lesen();

    friend bool operator==(const Schluessellage&, const Schluessellage&) = default;
};
