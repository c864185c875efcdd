#pragma once

#include "FakeHttpServer.h"

#include <QString>

// Answers in the shapes the speech-to-text services send: ElevenLabs speech-to-text and OpenAI
// audio transcriptions, their successes and their error bodies.
namespace FakeSprachDienste {

// {"language_code": "deu", "language_probability": 0.98, "text": …, "words": []}
FakeHttpServer::Antwort elevenLabsText(const QString& text);
// {"detail": {"status": <status>, "message": …}}
FakeHttpServer::Antwort elevenLabsFehler(int http, const QString& status);
// {"text": …, "usage": {…}}
FakeHttpServer::Antwort openAIText(const QString& text);
// {"error": {"message": …, "type": <typ>, "param": null, "code": <code or null>}}
FakeHttpServer::Antwort openAIFehler(int http, const QString& typ, const QString& code);
FakeHttpServer::Antwort html(int http);

} // namespace FakeSprachDienste
