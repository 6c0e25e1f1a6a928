// What a session with the main window should leave behind, worked out
// from the program's rules alone: the files' bytes and lengths, the page,
// every cell's text and enabled state, the hex cells' edits with their
// selections, the highlight, the focus and the boxes each step shows. It
// knows nothing of windows; the driver compares it with the real ones.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "UseSteps.h"
#include "platform/testing/Seam.h"
#include "view/Grid.h"

namespace random_use {

// The bytes the session's files start with: every byte value, zero included.
inline std::uint8_t Pattern(std::uint64_t offset) { return std::uint8_t(offset * 37 + 11); }

// A file as it should be on disk.
struct FileModel {
    std::string path;
    std::uint64_t length = 0;
    std::uint64_t patternEnd = 0;                  // Pattern() ^ salt below it, zeros above
    std::uint8_t salt = 0;
    std::map<std::uint64_t, std::uint8_t> bytes;   // bytes written over that
    bool exists = true;                            // false once removed

    std::uint8_t ByteAt(std::uint64_t offset) const;
};

// A hex cell's edit: its text (one byte a character, as every character a
// session types is) and its selection from anchor to caret.
struct EditCell {
    std::string text;
    int anchor = 0;
    int caret = 0;

    int Start() const { return anchor < caret ? anchor : caret; }
    int End() const { return anchor < caret ? caret : anchor; }
    bool Selected() const { return anchor != caret; }
};

struct Box {
    std::string text;
    std::string caption;
    UINT type = 0;
    bool operator==(const Box&) const = default;
};

// What a session did, for its summary.
struct SessionCounts {
    int writes = 0;
    int refreshes = 0;
    int opens = 0;
    int boxes = 0;
    int highlights = 0;
    int faults = 0;  // injected faults that fired
    int cutShort = 0;      // files cut short from outside
    int cutShortTold = 0;  // boxes that said so
    int replaced = 0;      // files replaced under their name, or removed
    int removed = 0;
    int goneTold = 0;
};

class SessionModel {
public:
    static constexpr int EDIT_LIMIT = 2;

    SessionModel(std::vector<FileModel> files, std::string missingPath, std::string baseCaption);

    // Works out the step; the boxes it should show are in `boxes`.
    void Apply(const Step& step);
    Outlook Look() const;

    std::vector<FileModel> files;
    std::string missingPath;
    std::string baseCaption;
    std::vector<Box> boxes;
    SessionCounts counts;
    // The fault armed for the next step: the first file call of that kind
    // fails with that error.
    int faultCall = -1;
    int faultError = 0;
    // What the user is owed a box about, from the rules for a file changed
    // from outside while it is open:
    // - the window looks at the file before each byte it would write and at
    //   each refresh; a look that fails is an error, and the step stops;
    // - a look that finds the file shorter than the window knew it gives
    //   the window the new length, and owes a box saying so;
    // - a look that finds the file gone from its path (removed, or another
    //   file put under its name) owes a box saying so the first time since
    //   the open, and every typed byte refused for it owes one again;
    // - owed boxes are shown at the end of the next step that goes through,
    //   the cut before the gone one, one of each at most; a step that ends
    //   in an error shows none and they stay owed.
    bool cutOwed = false;
    bool goneOwed = false;
    bool goneShown = false;  // since the file was opened
    // The open file after another took its name or it was removed: still
    // open, still read, never written.
    std::optional<FileModel> detached;
    std::string clipboard;  // as the bytes a paste puts into a cell

    bool isOpen = false;
    int openFile = -1;
    std::string path;
    std::uint64_t length = 0;
    std::uint64_t offset = 0;
    std::array<std::uint8_t, PAGE_SIZE> page{};
    int encoding = 0;
    bool hexEnabled[GRID_COLS][GRID_ROWS] = {};
    bool charEnabled[GRID_COLS][GRID_ROWS] = {};
    EditCell cells[GRID_COLS][GRID_ROWS];
    bool highlight = false;
    int selCol = 0;
    int selRow = 0;
    int focusCol = -1;  // -1: no hex cell has the focus
    int focusRow = -1;

    std::string Caption() const;
    // As the last refresh left it: the percent label follows no later change.
    std::string percent;
    std::string CharText(int column, int row) const;

private:
    void Navigate(UINT vk);
    // Looks at the file, reads the page and rebuilds the cells; false, with
    // the error, when the look or the read failed and nothing changed.
    bool Refresh(int* error);
    std::string PercentNow() const;
    FileModel& OpenContent();
    // The look at the open file: false, with the error, when it failed;
    // else what it found is owed, and whether the file is gone and whether
    // it was cut (the length then lowered to the cut).
    bool LookAtFile(bool* gone, bool* cut, int* error);
    // The boxes owed, at the end of a step that went through.
    void TellWhatIsOwed();
    // Another program cuts, replaces or removes a file.
    void Outside(const Step& step);
    // After a write that failed or was refused: the byte really in the file.
    void ShowFileByte(int column, int row);
    void UpdateCharCells();
    void Hover(const Step& step);
    // False when the close failed; the file is closed all the same.
    bool Close();
    void Open(const Step& step);
    // Whether the file call fails: the armed fault fires at the first call
    // of its kind, and only there.
    bool Fails(platform_seam::FileCall call, int* error);
    Box ErrorBox(int error, const std::string& path) const;
    // A change of the focused cell's text, reported to the dialog.
    void Edited(int column, int row);
    EditCell* Focused();
    bool ReplaceSelection(EditCell& cell, const std::string& bytes);
};

// The system's description of a failed file call, as the program gives it.
std::string FailureText(int error, const std::string& path);

// A UTF-8 text of ASCII and Cyrillic letters as code page 1251 bytes.
std::string ToCp1251(const std::string& utf8);

}  // namespace random_use
