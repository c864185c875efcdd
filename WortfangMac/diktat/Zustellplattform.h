#pragma once

class Ablage;
class Bedienungshilfen;
class Tastatur;
class Uhr;
class Vordergrund;

// The platform pieces the delivery works with: clipboard, keystrokes, the frontmost program, the
// accessibility reads and the clock. The application uses the Linux ones, made on first use on the
// main thread; a test installs its doubles with `setzen` before anything else asks. The pieces live
// for the whole process.
struct Zustellplattform {
    Ablage* ablage = nullptr;
    Tastatur* tastatur = nullptr;
    Vordergrund* vordergrund = nullptr;
    Bedienungshilfen* bedienungshilfen = nullptr;
    Uhr* uhr = nullptr;

    // The pieces in use; a missing one is filled with the Linux implementation.
    static Zustellplattform& aktuell();
    // Replaces pieces; a null pointer keeps (or later makes) the Linux one.
    static void setzen(const Zustellplattform& teile);
};
