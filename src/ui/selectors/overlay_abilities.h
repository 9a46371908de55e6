#pragma once

namespace pelko {

// What the display system lets a selector's overlay do; the application says so for its
// session. The defaults suit a display of the program's own (offscreen widget tests).
struct OverlayAbilities {
    // The arrow keys move the real pointer; where clients cannot move it, the overlay shifts
    // its own idea of the pointer instead.
    bool movesPointer = true;
    // The window is placed over the primary display; where clients cannot place windows, the
    // overlay asks for a full-screen one, which the compositor puts over the output.
    bool placesWindows = true;
    // The overlay takes the pointer and keyboard while it is open.
    bool grabsInput = false;
};

}  // namespace pelko
