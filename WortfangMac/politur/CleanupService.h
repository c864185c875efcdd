#pragma once

#include <QStringList>

// The clean-up service of the own-key and ChatGPT polish routes.
class CleanupService {
public:
    // The user's keys usable for polishing, in order: the older polish key unless it is empty or
    // an ElevenLabs key, then the recognition key when it differs and is an OpenAI or Google key.
    // Moves a legacy plain-text key into the secret store first.
    static QStringList aktuellerSchluessel();
};
