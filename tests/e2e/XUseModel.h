// What a random session with the real program under the X server should
// do to its file, worked out from the rules a user is told: the pointer
// over a character cell highlights it and selects its hex cell's two
// digits, over a hex cell it highlights only; a typed digit goes into the
// focused hex cell, at most two characters, and every change writes the
// value of what the cell holds at that cell's offset; the navigation keys
// move the view and rebuild the cells; cells past the end of the file take
// no input at all. It knows nothing of windows or of the program's code.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/public/WinTypes.h"
#include "view/Grid.h"

namespace xuse {

// What lies under a point of the main window's client area.
enum class Under { Nothing, CharCell, HexCell };
struct Spot {
    Under under = Under::Nothing;
    int column = 0;
    int row = 0;
};
// From the layout's rectangles (right and bottom edges excluded); a point
// outside the client area is over nothing of the grid.
Spot SpotAt(int clientX, int clientY);

// The file as it should be: every byte that is not zero, the file's own and
// the written ones.
struct FileImage {
    std::uint64_t length = 0;
    std::map<std::uint64_t, std::uint8_t> bytes;

    std::uint8_t ByteAt(std::uint64_t offset) const;
    void Set(std::uint64_t offset, std::uint8_t value);
};

// A hex cell's text and its selection; the caret stands at selEnd.
struct HexCell {
    std::string text;
    int selStart = 0;
    int selEnd = 0;
    bool operator==(const HexCell&) const = default;
};

class XSessionModel {
public:
    static constexpr int EDIT_LIMIT = 2;

    // The file just opened: the view at its start, Win, no cell lit, no
    // hex cell focused.
    explicit XSessionModel(FileImage file);

    // The pointer reaches a point of the client area (any point: off the
    // grid or off the window nothing happens).
    void MoveTo(int clientX, int clientY);
    // One of the six navigation keys.
    void NavKey(UINT vk);
    // A hex digit typed.
    void Digit(char digit);
    void SetEncoding(int encoding) { m_encoding = encoding; }

    const FileImage& File() const { return m_file; }
    std::uint64_t Offset() const { return m_offset; }
    int Encoding() const { return m_encoding; }
    bool Enabled(int column, int row) const;
    // What a move to the point would do: nothing, light a cell, or light it
    // and take the focus. Consecutive moves may reach the program merged
    // into the last (Win32 merges them too), so the generator lets a move
    // follow another only when it does at least as much.
    enum class Effect { None, Highlight, Focus };
    Effect EffectOfMove(int clientX, int clientY) const;
    int Refreshes() const { return m_refreshes; }

    // Every byte written, in order: offset and value.
    const std::vector<std::pair<std::uint64_t, std::uint8_t>>& WriteLog() const { return m_log; }

private:
    void Refresh();

    FileImage m_file;
    std::uint64_t m_offset = 0;
    int m_encoding = 0;
    std::array<HexCell, PAGE_SIZE> m_cells;  // row-major, as the page
    bool m_lit = false;
    int m_litColumn = 0;
    int m_litRow = 0;
    int m_focusColumn = -1;  // -1: no hex cell has the focus
    int m_focusRow = -1;
    int m_refreshes = 0;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> m_log;
};

}  // namespace xuse
