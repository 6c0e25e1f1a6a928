/*
 * Works out in memory what each step of a random session should do. Apply clears the boxes,
 * dispatches on the step's kind and counts the boxes shown. Text edits go through ReplaceSelection
 * and, if it reports a change, Edited, which attempts the write; navigation goes through Refresh,
 * which rebuilds the page and cells. A fault armed by one step stays in faultCall and faultError
 * for the next one, so the order of steps matters.
 */
#include "UseModel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/public/CodePage.h"
#include "tests/support/ViewRules.h"

namespace random_use {

// Bytes from 0x80 up are read in pairs: for Ж, D0 96 gives (0x10 << 6) | 0x16 = 0x416, which
// becomes 0xC0 + 6 = 0xC6. A letter outside the range, such as Ё, becomes a question mark.
std::string ToCp1251(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // A lead byte with nothing after it is copied as it stands, which keeps the ++i below
        // inside the string.
        if (b < 0x80 || i + 1 >= utf8.size()) {
            out += char(b);
            continue;
        }
        // Two-byte sequences only: the Cyrillic letters U+0410..U+044F.
        const unsigned u = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        out += u >= 0x410 && u <= 0x44F ? char(0xC0 + (u - 0x410)) : '?';
    }
    return out;
}

namespace {

// A hex cell takes hex digits only; a text holding anything else is
// refused whole, typed or pasted.
bool OnlyHexDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

}  // namespace

SessionModel::SessionModel(std::vector<FileModel> f, std::string missing, std::string caption)
    : files(std::move(f)), missingPath(std::move(missing)), baseCaption(std::move(caption))
{
    // As the window starts: every cell 00, all disabled, nothing open.
    int error = 0;
    // With nothing open, Refresh makes no file calls and cannot fail, so its result is not looked
    // at.
    Refresh(&error);
}

Outlook SessionModel::Look() const
{
    Outlook o;
    o.isOpen = isOpen;
    o.openFile = openFile;
    o.fileCount = int(files.size());
    o.openLength = isOpen ? length : 0;
    o.offset = offset;
    o.faults = true;
    o.cutShort = true;
    return o;
}

std::string SessionModel::Caption() const { return isOpen ? baseCaption + ":  " + path : baseCaption; }

std::string SessionModel::PercentNow() const
{
    if (!isOpen)
        return "";
    if (length <= std::uint64_t(PAGE_SIZE))
        return "0%";
    // The start of the last page counts as 100%, and fractions are cut off: with a span of 300,
    // offset 100 gives 33%. The return above keeps the span from being zero.
    const std::uint64_t span = length - PAGE_SIZE;
    const std::uint64_t position = std::min(offset, span);
    return std::to_string(int(double(position) * 100.0 / double(span))) + "%";
}

std::string SessionModel::CharText(int column, int row) const
{
    if (!charEnabled[column][row])
        return "";
    char text[2] = {char(page[std::size_t(PageIndex(column, row))]), 0};
    if (encoding == 1)
        OemToCharA(text, text);
    return std::string(text, 1);
}

void SessionModel::Apply(const Step& s)
{
    boxes.clear();
    // Enough for the cases that edit once. The loops ask Focused() again on each pass, because
    // Edited can refresh the page and so take the focus from a cell that became disabled.
    EditCell* cell = Focused();
    switch (s.kind) {
    case StepKind::NavKey:
        Navigate(s.vk);
        break;
    case StepKind::HeldNavKey:
        // The first press and every repeat are one key-down each.
        for (int i = 0; i <= s.count; ++i)
            Navigate(s.vk);
        break;
    case StepKind::Hover:
        Hover(s);
        break;
    case StepKind::TypeChar:
        // A held key types once for its press and once for each repeat.
        for (int i = 0; i <= s.count && OnlyHexDigits(s.text); ++i) {
            // A write that fails refreshes nothing, so the focus stays.
            if (EditCell* c = Focused(); c && ReplaceSelection(*c, ToCp1251(s.text)))
                Edited(focusCol, focusRow);
        }
        break;
    case StepKind::Backspace:
    case StepKind::Delete:
        for (int i = 0; i <= s.count; ++i) {
            EditCell* c = Focused();
            if (!c)
                break;
            // Without a selection, one is made over the neighbouring character. At the edge of the
            // text it stays empty, so ReplaceSelection returns false and no edit is reported.
            if (!c->Selected()) {
                const int len = int(c->text.size());
                c->anchor = s.kind == StepKind::Backspace ? std::max(0, c->caret - 1) : std::min(len, c->caret + 1);
            }
            if (ReplaceSelection(*c, ""))
                Edited(focusCol, focusRow);
        }
        break;
    case StepKind::Left:
    case StepKind::Right:
        if (cell) {
            const bool extend = (s.mods & MK_SHIFT) != 0;
            const bool left = s.kind == StepKind::Left;
            // A selection collapses to its edge without a further move: with 0 to 2 selected, Left
            // puts the caret at 0 and Right at 2.
            if (!extend && cell->Selected())
                cell->caret = left ? cell->Start() : cell->End();
            else
                cell->caret = left ? std::max(0, cell->caret - 1)
                                   : std::min(int(cell->text.size()), cell->caret + 1);
            if (!extend)
                cell->anchor = cell->caret;
        }
        break;
    case StepKind::SelectAll:
        if (cell) {
            cell->anchor = 0;
            cell->caret = int(cell->text.size());
        }
        break;
    case StepKind::Copy:
    case StepKind::Cut:
        if (cell && cell->Selected()) {
            clipboard = cell->text.substr(std::size_t(cell->Start()), std::size_t(cell->End() - cell->Start()));
            if (s.kind == StepKind::Cut && ReplaceSelection(*cell, ""))
                Edited(focusCol, focusRow);
        }
        break;
    case StepKind::Paste:
        if (cell && OnlyHexDigits(clipboard)) {
            // One line only, and no more than the limit leaves room for.
            std::string text = clipboard.substr(0, std::min(clipboard.find_first_of(std::string("\r\n\0", 3)),
                                                            clipboard.size()));
            // Selected characters are about to go, so they count as room: two characters with one
            // selected leave 2 - (2 - 1) = 1. A longer clipboard is trimmed to fit, whereas typed
            // text over the limit is refused.
            const int room = EDIT_LIMIT - (int(cell->text.size()) - (cell->End() - cell->Start()));
            if (room > 0 && !text.empty()) {
                text = text.substr(0, std::size_t(room));
                if (ReplaceSelection(*cell, text))
                    Edited(focusCol, focusRow);
            }
        }
        break;
    case StepKind::SetClipboard:
        clipboard = ToCp1251(s.text);
        break;
    case StepKind::Encoding:
        encoding = s.count == 1 ? 1 : 0;
        UpdateCharCells();
        break;
    case StepKind::Close:
        if (isOpen)
            Close();
        break;
    case StepKind::Open:
        Open(s);
        break;
    case StepKind::CutShort:
    case StepKind::Replace:
    case StepKind::Remove:
        Outside(s);
        break;
    case StepKind::Fault:
        faultCall = s.call;
        faultError = s.error;
        // Returning here skips the reset below, which would disarm the fault before the step it is
        // meant for.
        return;
    }
    // A fault lasts for one step.
    faultCall = -1;
    counts.boxes += int(boxes.size());
}

EditCell* SessionModel::Focused()
{
    return focusCol >= 0 ? &cells[focusCol][focusRow] : nullptr;
}

// The result decides whether Edited is called. A refusal leaves text and selection untouched;
// putting the same characters in again still counts as a change.
bool SessionModel::ReplaceSelection(EditCell& cell, const std::string& bytes)
{
    const int start = cell.Start();
    const int removed = cell.End() - start;
    if (bytes.empty() && removed == 0)
        return false;
    if (!bytes.empty() && int(cell.text.size()) - removed + int(bytes.size()) > EDIT_LIMIT)
        return false;
    cell.text.replace(std::size_t(start), std::size_t(removed), bytes);
    cell.anchor = cell.caret = start + int(bytes.size());
    return true;
}

void SessionModel::Navigate(UINT vk)
{
    const std::uint64_t before = offset;
    const view_rules::KeyOutcome outcome = view_rules::AfterKey(vk, offset, length);
    if (!outcome.redraw)
        return;
    offset = outcome.offset;
    // A move whose page cannot be read does not happen.
    int error = 0;
    // Refresh reads at the member offset, so the new value is set first and put back on failure. A
    // length lowered by the look stays lowered.
    if (!Refresh(&error)) {
        offset = before;
        boxes.push_back(ErrorBox(error, path));
    }
}

// The encoding step calls this without a refresh, so character cells can follow a length that a
// failed refresh lowered while hexEnabled keeps its earlier state.
void SessionModel::UpdateCharCells()
{
    for (int c = 0; c < GRID_COLS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r)
            charEnabled[c][r] = isOpen && offset + std::uint64_t(PageIndex(c, r)) < length;
}

void SessionModel::Hover(const Step& s)
{
    // A disabled cell takes no mouse input: the dialog under it ignores it.
    if (s.spot == Spot::CharCell && charEnabled[s.column][s.row]) {
        ++counts.highlights;
        highlight = true;
        selCol = s.column;
        selRow = s.row;
        focusCol = s.column;
        focusRow = s.row;
        EditCell& cell = cells[s.column][s.row];
        // The whole text is selected, so the next typed digit replaces it instead of meeting the
        // two-character limit.
        cell.anchor = 0;
        cell.caret = std::min(2, int(cell.text.size()));
    } else if (s.spot == Spot::HexCell && hexEnabled[s.column][s.row]) {
        // Only the highlight moves here; the focus stays, so typing still goes to the earlier
        // cell.
        ++counts.highlights;
        highlight = true;
        selCol = s.column;
        selRow = s.row;
    }
}

}  // namespace random_use
