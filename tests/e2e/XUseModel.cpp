#include "XUseModel.h"

#include <cstdio>
#include <string>

#include "ProgramUnderX.h"
#include "mainwnd/ByteGridLayout.h"
#include "tests/support/ViewRules.h"

namespace xuse {

namespace {

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

Spot SpotAt(int x, int y)
{
    for (int c = 0; c < GRID_COLS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            if (Contains(CharCellRect(ORIGIN, c, r), x, y))
                return Spot{Under::CharCell, c, r};
            if (Contains(HexCellRect(ORIGIN, c, r), x, y))
                return Spot{Under::HexCell, c, r};
        }
    }
    return Spot{};
}

std::uint8_t FileImage::ByteAt(std::uint64_t offset) const
{
    const auto it = bytes.find(offset);
    return it == bytes.end() ? 0 : it->second;
}

void FileImage::Set(std::uint64_t offset, std::uint8_t value)
{
    if (value == 0)
        bytes.erase(offset);
    else
        bytes[offset] = value;
}

XSessionModel::XSessionModel(FileImage file) : m_file(std::move(file))
{
    Refresh();
    m_refreshes = 0;
}

bool XSessionModel::Enabled(int column, int row) const
{
    return view_rules::InsideFile(view_rules::CellOffset(m_offset, column, row), m_file.length);
}

void XSessionModel::Refresh()
{
    ++m_refreshes;
    char text[4];
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLS; ++c) {
            // Every cell gets its byte's two digits, past the end 00; a text
            // set by the program leaves the caret at its start, nothing
            // selected.
            const std::uint64_t at = view_rules::CellOffset(m_offset, c, r);
            std::snprintf(text, sizeof text, "%02X", Enabled(c, r) ? m_file.ByteAt(at) : 0);
            m_cells[std::size_t(PageIndex(c, r))] = HexCell{text, 0, 0};
        }
    }
    // A cell that now lies past the end is disabled, and a disabled window
    // loses the focus.
    if (m_focusColumn >= 0 && !Enabled(m_focusColumn, m_focusRow))
        m_focusColumn = m_focusRow = -1;
}

XSessionModel::Effect XSessionModel::EffectOfMove(int x, int y) const
{
    const Spot spot = SpotAt(x, y);
    // A disabled cell takes no mouse input; the window's own surface and
    // everything beside the grid leave the highlight and the focus alone.
    if (spot.under == Under::Nothing || !Enabled(spot.column, spot.row))
        return Effect::None;
    return spot.under == Under::CharCell ? Effect::Focus : Effect::Highlight;
}

void XSessionModel::MoveTo(int x, int y)
{
    if (EffectOfMove(x, y) == Effect::None)
        return;
    const Spot spot = SpotAt(x, y);
    m_lit = true;
    m_litColumn = spot.column;
    m_litRow = spot.row;
    if (spot.under == Under::CharCell) {
        m_focusColumn = spot.column;
        m_focusRow = spot.row;
        HexCell& cell = m_cells[std::size_t(PageIndex(spot.column, spot.row))];
        cell.selStart = 0;
        cell.selEnd = int(cell.text.size());
    }
}

void XSessionModel::NavKey(UINT vk)
{
    const view_rules::KeyOutcome outcome = view_rules::AfterKey(vk, m_offset, m_file.length);
    m_offset = outcome.offset;
    if (outcome.redraw)
        Refresh();
}

void XSessionModel::Digit(char digit)
{
    if (m_focusColumn < 0)
        return;
    HexCell& cell = m_cells[std::size_t(PageIndex(m_focusColumn, m_focusRow))];
    const int start = cell.selStart < cell.selEnd ? cell.selStart : cell.selEnd;
    const int end = cell.selStart < cell.selEnd ? cell.selEnd : cell.selStart;
    // The typed character replaces the selection, or stands at the caret;
    // a text that would grow past two characters refuses it.
    if (int(cell.text.size()) - (end - start) + 1 > EDIT_LIMIT)
        return;
    cell.text.replace(std::size_t(start), std::size_t(end - start), 1, digit);
    cell.selStart = cell.selEnd = start + 1;
    // Every change writes what the cell now reads, at once, in place.
    const std::uint64_t at = view_rules::CellOffset(m_offset, m_focusColumn, m_focusRow);
    const auto value = std::uint8_t(std::stoul(cell.text, nullptr, 16));
    m_file.Set(at, value);
    m_log.emplace_back(at, value);
}

}  // namespace xuse
