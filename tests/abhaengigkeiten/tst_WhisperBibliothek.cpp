#include "TestMain.h"

#include <whisper.h>

// The whisper.cpp build from the checked source package links and reports a missing model
// cleanly. (It does not reject a truncated model by itself, which is why model files are checked
// against their pinned checksum before they are loaded.)
class TestWhisperBibliothek : public QObject {
    Q_OBJECT

    static void stumm(enum ggml_log_level, const char*, void*) {}

private Q_SLOTS:
    void initTestCase() { whisper_log_set(&stumm, nullptr); }

    void fehlendeModelldateiGibtKeinenKontext()
    {
        whisper_context_params p = whisper_context_default_params();
        p.use_gpu = false;
        whisper_context* ctx = whisper_init_from_file_with_params("/gibt/es/nicht/ggml-base.bin", p);
        QVERIFY(ctx == nullptr);
    }

    void sprachtabelle()
    {
        QCOMPARE(whisper_lang_id("de"), 2);
        QCOMPARE(whisper_lang_max_id() + 1, 100);
    }
};

WORTFANG_TEST_MAIN(TestWhisperBibliothek)
#include "tst_WhisperBibliothek.moc"
