// One step of a random session with the main window, as concrete input:
// it replays the same in any state, so a failing sequence can be cut down
// by dropping steps. The generator draws steps from a seed.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "platform/public/WinTypes.h"

namespace random_use {

enum class StepKind {
    NavKey,        // vk with mods: Page Up/Down, Home, End, Up, Down
    HeldNavKey,    // vk held for `count` auto-repeats
    Hover,         // the mouse moves to a spot
    TypeChar,      // a key that types `text` (one character, UTF-8)
    Backspace,
    Delete,
    Left,          // mods may hold Shift
    Right,
    SelectAll,     // Ctrl+A
    Copy,          // Ctrl+C
    Cut,           // Ctrl+X
    Paste,         // Ctrl+V
    SetClipboard,  // another program puts `text` on the clipboard
    Encoding,      // the menu item Win (`count` 0) or DOS (1)
    Close,         // File > Close
    Open,          // File > Open: `file`, `yes` to the close prompt, `cancel` the dialog
    CutShort,      // another program cuts `file` to `length` bytes
    Replace,       // another program puts a file of `length` bytes (salt `count`) under `file`'s name
    Remove,        // another program removes `file`
    Fault,         // in the next step, the file layer's first call of kind `call` fails with `error`
};

// Where the mouse goes.
enum class Spot { CharCell, HexCell, RowLabel, ColumnHeader, Percent, EncodingLabel, Background };

struct Step {
    StepKind kind = StepKind::NavKey;
    UINT vk = 0;
    UINT mods = 0;
    int count = 0;
    Spot spot = Spot::Background;
    int column = 0;
    int row = 0;
    // Where in the spot's rectangle, as fractions of its inner width and height.
    double fx = 0.5;
    double fy = 0.5;
    std::string text;
    int file = 0;  // an index into the session's files; the last index names a missing one
    bool yes = true;
    bool cancel = false;
    std::uint64_t length = 0;
    int call = 0;   // a platform_seam::FileCall
    int error = 0;  // an errno value
};

std::string Describe(const Step& step);

// What the generator knows of the session, to draw sensible steps.
struct Outlook {
    bool isOpen = false;
    int openFile = -1;
    int fileCount = 0;  // files that exist; index fileCount is the missing one
    std::uint64_t openLength = 0;  // as the window measured it
    std::uint64_t offset = 0;
    bool faults = false;    // the file layer can be made to fail
    bool cutShort = false;  // files may be cut short from outside
};

class StepGenerator {
public:
    explicit StepGenerator(std::uint64_t seed) : m_rng(seed) {}
    Step Next(const Outlook& outlook);

private:
    // A fault, and the step after it that meets it, queued.
    void QueueFault(const Outlook& outlook);
    Step OpenStep(const Outlook& outlook);
    int Uniform(int low, int high);  // inclusive
    double Fraction();
    bool Chance(double p);

    std::mt19937_64 m_rng;
    std::deque<Step> m_queued;  // steps already drawn, to come next
};

}  // namespace random_use
