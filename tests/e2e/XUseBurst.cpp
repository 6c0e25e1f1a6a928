/*
 * Draws random bursts of X input and turns them into xdotool arguments and readable text. Next
 * draws one action at a time, and Add works it into the XSessionModel at once, so later draws see
 * the state that earlier ones leave. The random steps come first, then the closing byte, with the
 * encoding menu before or after it, and last the stops and pauses, which do not touch the model.
 * The generator keeps the pointer's place from one burst to the next, so bursts must be sent in
 * the order drawn and worked into the same model.
 */
#include "XUseBurst.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "ProgramUnderX.h"
#include "mainwnd/ByteGridLayout.h"
#include "tests/support/ViewRules.h"

namespace xuse {

namespace {

struct NavName {
    UINT vk;
    const char* name;
};
// The key code goes to the model and the name to xdotool. A pair that disagrees would make the
// model and the program do different things.
constexpr std::array<NavName, 6> kNavKeys = {{
    {VK_NEXT, "Next"}, {VK_PRIOR, "Prior"}, {VK_DOWN, "Down"}, {VK_UP, "Up"}, {VK_HOME, "Home"}, {VK_END, "End"},
}};
// 22 characters, and Next draws an index from 0 to 21, so both must change together. The letters
// stand here in both cases, so a given letter's value comes up twice as often as a given decimal
// digit.
constexpr const char* kDigits = "0123456789abcdefABCDEF";

// The value must be 0 to 15; it is used as an index unchecked.
const char* HexDigit(int value, bool upper)
{
    static const char* lower[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"};
    static const char* capital[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"};
    return upper ? capital[value] : lower[value];
}

// SpotAt knows the cells only, so a point over none of them is looked up here among the labels.
std::string SpotText(int clientX, int clientY)
{
    const Spot s = SpotAt(clientX, clientY);
    char text[48];
    switch (s.under) {
    case Under::CharCell: std::snprintf(text, sizeof text, "character cell %d,%d", s.column, s.row); break;
    case Under::HexCell: std::snprintf(text, sizeof text, "hex cell %d,%d", s.column, s.row); break;
    case Under::Nothing: {
        // Right and bottom edges are excluded, as in SpotAt, so a point on the edge between two
        // touching rectangles belongs to one of them.
        auto in = [&](const RECT& r) {
            return clientX >= r.left && clientX < r.right && clientY >= r.top && clientY < r.bottom;
        };
        for (int i = 0; i < GRID_ROWS; ++i)
            if (in(RowLabelRect(ORIGIN, i)))
                return "row label " + std::to_string(i);
        for (int i = 0; i < GRID_COLS; ++i)
            if (in(ColumnHeaderRect(ORIGIN, i)))
                return "column header " + std::to_string(i);
        if (in(PercentLabelRect(ORIGIN)))
            return "the percent label";
        if (in(EncodingLabelRect(ORIGIN)))
            return "the encoding label";
        // Asked last, because the labels have had their turn by now and only unnamed surface is
        // left.
        return in(RECT{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT}) ? "the window between the cells" : "off the client area";
    }
    }
    return text;
}

Action Of(ActionKind kind, const char* key = "")
{
    Action a;
    a.kind = kind;
    a.key = key;
    return a;
}

}  // namespace

std::string Describe(const Action& a, const ScreenPlace& place)
{
    char text[96];
    switch (a.kind) {
    case ActionKind::Move:
        std::snprintf(text, sizeof text, "move to %d,%d: ", a.x, a.y);
        // Screen to client coordinates. A point on the menu bar gets a negative y here and so
        // reads as off the client area.
        return text + SpotText(a.x - place.windowLeft, a.y - place.clientTop);
    case ActionKind::Digit: return std::string("type ") + a.digit;
    case ActionKind::NavKey: return "key " + a.key;
    case ActionKind::Shift: return "Shift alone";
    case ActionKind::MenuClick: return "click on the menu title";
    case ActionKind::MenuKey:
        return "menu key " + a.key + (a.encoding < 0 ? "" : a.encoding == 1 ? " choosing DOS" : " choosing Win");
    case ActionKind::Stop: return "program stopped";
    case ActionKind::Resume: return "program resumed";
    case ActionKind::Pause:
        std::snprintf(text, sizeof text, "pause %d ms", a.pauseMs);
        return text;
    }
    return "?";
}

// Each part begins with a space, so the result can follow the program's name directly. The quotes
// around the kill command need a shell to read them.
std::string XdotoolArguments(const std::vector<Action>& actions, pid_t pid)
{
    std::string args;
    char part[96];
    for (const Action& a : actions) {
        switch (a.kind) {
        case ActionKind::Move: std::snprintf(part, sizeof part, " mousemove %d %d", a.x, a.y); break;
        case ActionKind::Digit:
        case ActionKind::NavKey:
        case ActionKind::Shift:
        case ActionKind::MenuKey: std::snprintf(part, sizeof part, " key --delay 0 %s", a.key.c_str()); break;
        case ActionKind::MenuClick: std::snprintf(part, sizeof part, " click 1"); break;
        // Here --args 3 tells xdotool that its command is the three words sh, -c and the quoted
        // text, so what follows is again read as xdotool's own. With --sync the signal has been
        // sent before the next action starts.
        case ActionKind::Stop:
        case ActionKind::Resume:
            // The shell's own kill, so no other package is needed.
            std::snprintf(part, sizeof part, " exec --sync --args 3 sh -c 'kill -%s %d'",
                          a.kind == ActionKind::Stop ? "STOP" : "CONT", int(pid));
            break;
        // xdotool wants seconds: 25 ms becomes 0.025.
        case ActionKind::Pause: std::snprintf(part, sizeof part, " sleep %.3f", a.pauseMs / 1000.0); break;
        }
        args += part;
    }
    return args;
}

// Shift, the menu click and the timing actions fall to the default and leave the model as it is.
// Of the menu keys only the one that carries an encoding changes anything.
void Apply(XSessionModel& model, const Action& a, const ScreenPlace& place)
{
    switch (a.kind) {
    case ActionKind::Move: model.MoveTo(a.x - place.windowLeft, a.y - place.clientTop); break;
    case ActionKind::Digit: model.Digit(a.digit); break;
    case ActionKind::NavKey: model.NavKey(a.vk); break;
    case ActionKind::MenuKey:
        if (a.encoding >= 0)
            model.SetEncoding(a.encoding);
        break;
    default: break;
    }
}

BurstGenerator::BurstGenerator(std::uint64_t seed, const ScreenPlace& place, bool typeAhead, bool menus)
    : m_rng(seed), m_place(place), m_typeAhead(typeAhead), m_menus(menus)
{
}

// Low must not be greater than high, so every range or rectangle drawn from must hold at least one
// value. The standard leaves the distributions' algorithms open, so a seed repeats a session only
// with the same standard library.
int BurstGenerator::Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

bool BurstGenerator::Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

// The excluded edges become inclusive bounds: left 10 and right 12 give 10 or 11. The braces also
// fix the order of the two draws, x before y, which the arguments of a plain function call would
// not.
BurstGenerator::Point BurstGenerator::InRect(const RECT& r)
{
    return Point{m_place.windowLeft + Uniform(r.left, r.right - 1), m_place.clientTop + Uniform(r.top, r.bottom - 1)};
}

BurstGenerator::Point BurstGenerator::OffTheWindow(bool rightOfIt)
{
    const int right = m_place.windowLeft + m_place.windowWidth;
    if (rightOfIt)
        return Point{Uniform(right + 20, m_place.screenWidth - 1), Uniform(0, m_place.screenHeight - 1)};
    // Left of, right of, above or below the window and its frame, with as
    // many draws wherever the window stands, so a seed gives the same
    // session on any screen.
    const int side = Uniform(0, 3);
    // Fractions are drawn instead of pixels because a side may have no room at all, and Uniform
    // cannot take an empty range.
    const double along = std::uniform_real_distribution<double>(0, 1)(m_rng);
    const double across = std::uniform_real_distribution<double>(0, 1)(m_rng);
    // Maps a fraction below 1 into from..to: 0 to 100 with 0.5 gives int(49.5), so 49. Where to is
    // not beyond from, the result is from itself.
    auto span = [](int from, int to, double f) { return from + int(f * std::max(0, to - from - 1)); };
    const int bottom = m_place.windowTop + m_place.windowHeight + 10;
    switch (side) {
    case 0: return Point{span(0, m_place.windowLeft - 10, across), span(0, m_place.screenHeight, along)};
    case 1: return Point{span(right + 10, m_place.screenWidth, across), span(0, m_place.screenHeight, along)};
    case 2: return Point{span(0, m_place.screenWidth, along), span(0, m_place.windowTop - 30, across)};
    default: return Point{span(0, m_place.screenWidth, along), span(bottom, m_place.screenHeight, across)};
    }
}

BurstGenerator::Point BurstGenerator::DrawMoveTarget(const XSessionModel& model)
{
    // Of 100 draws about 40 go to any character cell, 12 to the one already under the pointer, 20
    // to a hex cell and 28 to the twelve other kinds of place. Column and row are drawn in every
    // case, used or not.
    const int k = Uniform(0, 99);
    const int column = Uniform(0, GRID_COLS - 1);
    const int row = Uniform(0, GRID_ROWS - 1);
    if (k < 40)
        return InRect(CharCellRect(ORIGIN, column, row));
    if (k < 52) {
        // Within the character cell the pointer is over, when it is over one.
        const Spot s = SpotAt(m_pointer.x - m_place.windowLeft, m_pointer.y - m_place.clientTop);
        if (s.under == Under::CharCell)
            return InRect(CharCellRect(ORIGIN, s.column, s.row));
        return InRect(CharCellRect(ORIGIN, column, row));
    }
    if (k < 72)
        return InRect(HexCellRect(ORIGIN, column, row));
    // Everything else: the labels, the gaps between the cells, the margins,
    // the menu bar and the screen beside the window.
    const RECT hex = HexCellRect(ORIGIN, std::min(column, GRID_COLS - 2), row);
    // Held to the last column but one, so there is a neighbour to the right and the strip beside
    // the cell is a gap inside its half. The rows are held back in the same way below.
    const RECT chr = CharCellRect(ORIGIN, std::min(column, GRID_COLS - 2), row);
    const RECT lastHex = HexCellRect(ORIGIN, GRID_COLS - 1, row);
    const RECT firstChar = CharCellRect(ORIGIN, 0, row);
    const RECT upper = CharCellRect(ORIGIN, column, std::min(row, GRID_ROWS - 2));
    const RECT upperHex = HexCellRect(ORIGIN, column, std::min(row, GRID_ROWS - 2));
    switch (Uniform(0, 11)) {
    case 0: return InRect(RowLabelRect(ORIGIN, row));
    case 1: return InRect(ColumnHeaderRect(ORIGIN, column));
    case 2: return InRect(PercentLabelRect(ORIGIN));
    case 3: return InRect(EncodingLabelRect(ORIGIN));
    // The two pixels between hex columns, the one between character
    // columns and between rows, and the strip between the two halves.
    case 4: return InRect(RECT{hex.right, hex.top, hex.right + 2, hex.bottom});
    case 5: return InRect(RECT{chr.right, chr.top, chr.right + 1, chr.bottom});
    case 6: return InRect(RECT{upper.left, upper.bottom, upper.right, upper.bottom + 1});
    case 7: return InRect(RECT{upperHex.left, upperHex.bottom, upperHex.right, upperHex.bottom + 1});
    case 8: return InRect(RECT{lastHex.right, lastHex.top, firstChar.left, lastHex.bottom});
    case 9: {
        // The margins of the client area, left, right and below the grid.
        const RECT last = CharCellRect(ORIGIN, GRID_COLS - 1, GRID_ROWS - 1);
        switch (Uniform(0, 2)) {
        case 0: return InRect(RECT{0, 0, ORIGIN.x, CLIENT_HEIGHT});
        case 1: return InRect(RECT{last.right, 0, CLIENT_WIDTH, CLIENT_HEIGHT});
        default: return InRect(RECT{0, last.bottom, CLIENT_WIDTH, CLIENT_HEIGHT});
        }
    }
    case 10:
        // The y range ends at the pixel above the client area, so clientTop must be greater than
        // windowTop.
        return Point{m_place.windowLeft + Uniform(0, m_place.windowWidth - 1),
                     Uniform(m_place.windowTop, m_place.clientTop - 1)};
    default: return OffTheWindow(false);
    }
}

// Any other input ends the run of moves. Stops and pauses are not added through here and so end no
// run: moves on both sides of a stop still count as able to merge.
void BurstGenerator::Add(Burst& burst, XSessionModel& model, const Action& action)
{
    burst.actions.push_back(action);
    Apply(model, action, m_place);
    if (action.kind != ActionKind::Move)
        m_inRun = false;
}

bool BurstGenerator::AddMove(Burst& burst, XSessionModel& model, Point to)
{
    // The X server reports no move to where the pointer already is.
    if (to == m_pointer)
        return false;
    const XSessionModel::Effect effect = model.EffectOfMove(to.x - m_place.windowLeft, to.y - m_place.clientTop);
    // Merged into this one, the moves before it in the run must come to the
    // same; and a run that ends where it began may come to no move at all.
    if (m_inRun && (effect < m_runMost || to == m_runStart))
        Add(burst, model, Of(ActionKind::Shift, "shift"));
    // Add has cleared m_inRun if a Shift was just put in, so this starts a new run too. Moves that
    // do None, Highlight, Focus stay one run; a Highlight after them gets a Shift first and begins
    // a run of its own, with Highlight as its most.
    if (!m_inRun) {
        m_inRun = true;
        m_runStart = m_pointer;
        m_runMost = effect;
    }
    m_runMost = std::max(m_runMost, effect);
    Action move;
    move.kind = ActionKind::Move;
    move.x = to.x;
    move.y = to.y;
    Add(burst, model, move);
    m_pointer = to;
    return true;
}

// Picks an enabled cell on the page, selects it with a move and types two digits over it. At least
// one cell of the view must lie inside the file, or the search for one does not end.
void BurstGenerator::AddClosingByte(Burst& burst, XSessionModel& model, const FileImage& before,
                                    std::size_t logStart)
{
    int column = 0, row = 0;
    do {
        column = Uniform(0, GRID_COLS - 1);
        row = Uniform(0, GRID_ROWS - 1);
    } while (!model.Enabled(column, row));
    const std::uint64_t at = view_rules::CellOffset(model.Offset(), column, row);
    // Every value the byte has had in this burst.
    std::set<int> held{before.ByteAt(at)};
    // The log runs over the whole session; only the entries from logStart on belong to this burst.
    const auto& log = model.WriteLog();
    for (std::size_t i = logStart; i < log.size(); ++i) {
        if (log[i].first == at)
            held.insert(log[i].second);
    }
    // Not 0 either: its first digit alone would already write it.
    int value = 0;
    // A value held before could be seen in the file while input is still waiting. The first digit
    // cannot give the value away early: for 3A it writes 03, and only the second digit writes 3A.
    do {
        value = Uniform(1, 255);
    } while (held.count(value));
    Point to{};
    // AddMove drops a move to the pointer's own place. Without a real move the cell would not be
    // selected anew, and the digits could be refused or land elsewhere.
    do {
        to = InRect(CharCellRect(ORIGIN, column, row));
    } while (to == m_pointer);
    AddMove(burst, model, to);
    const bool upper = Chance(0.5);
    // High digit first: it replaces the selected pair, and the low one then stands at the caret
    // behind it.
    for (const int digit : {value >> 4, value & 0xF}) {
        Action a;
        a.kind = ActionKind::Digit;
        a.key = HexDigit(digit, upper);
        a.digit = a.key[0];
        Add(burst, model, a);
    }
    // Checks the drawing itself, before anything is sent: the model must have had the focus and
    // the selection where this method expects them.
    if (model.File().ByteAt(at) != value)
        throw std::logic_error("the model did not take the closing byte");
    burst.closingOffset = at;
    burst.closingValue = std::uint8_t(value);
}

void BurstGenerator::AddMenu(Burst& burst, XSessionModel& model)
{
    // Takes the encoding not in force, so that the choice always changes something.
    const int encoding = model.Encoding() == 1 ? 0 : 1;
    std::vector<const char*> keys;
    if (Chance(0.5)) {
        // A click on the title Отображение: its menu opens with nothing chosen.
        const int menuHeight = m_place.clientTop - m_place.windowTop;
        // Keeps 4 pixels off the bar's top and bottom edges, so the bar must be at least 9 pixels
        // high. The click that follows carries no place of its own and lands where this move
        // leaves the pointer.
        AddMove(burst, model,
                Point{m_place.viewTitleX + Uniform(-6, 6), m_place.windowTop + Uniform(4, menuHeight - 5)});
        Add(burst, model, Of(ActionKind::MenuClick));
        keys = {"Down", "Right"};
    } else {
        // F10 from the keyboard, the pointer away from the window, so the
        // menus open nowhere near it.
        AddMove(burst, model, OffTheWindow(true));
        keys = {"F10", "Right", "Down", "Right"};
    }
    // Both ways in arrive at encoding 0, and one more Down reaches 1. After a click that makes
    // Down, Right, Return for 0 and Down, Right, Down, Return for 1.
    if (encoding == 1)
        keys.push_back("Down");
    keys.push_back("Return");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Action a;
        a.kind = ActionKind::MenuKey;
        a.key = keys[i];
        // Only the closing Return carries the encoding, so the model switches when the choice is
        // made and not while the menu is being walked.
        a.encoding = i + 1 == keys.size() ? encoding : -1;
        Add(burst, model, a);
    }
    burst.chosenEncoding = encoding;
}

void BurstGenerator::AddTiming(Burst& burst)
{
    // Stops and resumes at random places between the actions, in pairs,
    // and now and then a pause, longer ones while the program is stopped.
    const int pairs = Chance(0.2) ? 0 : Uniform(1, 3);
    std::vector<std::size_t> at;
    for (int i = 0; i < 2 * pairs; ++i)
        at.push_back(std::size_t(Uniform(0, int(burst.actions.size()))));
    // Sorted, the places are taken in turn as stop, resume, stop, resume. With 2, 2, 5, 9 the
    // program is stopped and resumed before action 2, then stopped before action 5 and resumed
    // before action 9. Their number is even, so no burst leaves the program stopped.
    std::sort(at.begin(), at.end());
    std::vector<Action> timed;
    std::size_t next = 0;
    bool stopped = false;
    // Goes one past the last action, since a stop or resume may also be placed after it.
    for (std::size_t i = 0; i <= burst.actions.size(); ++i) {
        for (; next < at.size() && at[next] == i; ++next) {
            stopped = next % 2 == 0;
            timed.push_back(Of(stopped ? ActionKind::Stop : ActionKind::Resume));
            if (Chance(stopped ? 0.3 : 0.05)) {
                Action pause = Of(ActionKind::Pause);
                pause.pauseMs = Uniform(1, 25);
                timed.push_back(pause);
            }
        }
        if (Chance(0.02)) {
            Action pause = Of(ActionKind::Pause);
            pause.pauseMs = Uniform(1, 10);
            timed.push_back(pause);
        }
        if (i < burst.actions.size())
            timed.push_back(burst.actions[i]);
    }
    burst.actions = std::move(timed);
    burst.stops = pairs;
}

Burst BurstGenerator::Next(XSessionModel& model, int maxSteps)
{
    Burst burst;
    // Taken before anything is drawn: the closing byte's value must differ from what the file held
    // here and from what is logged after this point.
    const FileImage before = model.File();
    const std::size_t logStart = model.WriteLog().size();
    m_inRun = false;
    if (m_first) {
        // Where the focus is before the pointer first selects a cell is not
        // the rules' business: the session begins by selecting one.
        m_first = false;
        AddMove(burst, model, InRect(CharCellRect(ORIGIN, Uniform(0, GRID_COLS - 1), 0)));
        ++burst.steps;
    }
    // A limit below 1 still gives one step. When the opening move has already used that step, the
    // loop draws nothing.
    const int wanted = Uniform(1, std::max(1, maxSteps));
    while (burst.steps < wanted) {
        const int k = Uniform(0, 99);
        if (k < 45) {
            // A move to where the pointer stands adds nothing and is not counted, so the loop
            // draws again.
            if (AddMove(burst, model, DrawMoveTarget(model)))
                ++burst.steps;
        } else if (k < 80) {
            Action a;
            a.kind = ActionKind::Digit;
            // Typed whatever the state of the cells: with no cell focused, or as a third character
            // in a full one, the model lets it pass without a write.
            a.digit = kDigits[Uniform(0, 21)];
            a.key = std::string(1, a.digit);
            Add(burst, model, a);
            ++burst.steps;
        } else if (k < 97) {
            const NavName& n = kNavKeys[std::size_t(Uniform(0, int(kNavKeys.size()) - 1))];
            Action a;
            a.kind = ActionKind::NavKey;
            a.vk = n.vk;
            // The window looks at no modifier: Ctrl+Home is Home.
            const int m = Uniform(0, 9);
            // One key in ten gets Shift and one in ten Ctrl. The model is given the bare key code
            // either way.
            a.key = std::string(m == 0 ? "shift+" : m == 1 ? "ctrl+" : "") + n.name;
            Add(burst, model, a);
            ++burst.steps;
        } else {
            Add(burst, model, Of(ActionKind::Shift, "shift"));
            ++burst.steps;
        }
    }
    // Typed ahead, the burst's last byte follows the menu at once;
    // otherwise the menu closes the burst.
    const bool menu = Chance(0.1) && m_menus;
    // The chance is drawn before m_menus is looked at; the other way round, && would skip the draw
    // and shift those after it.
    if (menu && m_typeAhead)
        AddMenu(burst, model);
    AddClosingByte(burst, model, before, logStart);
    // Here the closing byte comes before the menu and says nothing about it; chosenEncoding tells
    // the caller that a choice is still to be waited for.
    if (menu && !m_typeAhead)
        AddMenu(burst, model);
    // Last, so that stops and pauses can fall anywhere in the burst, also within the closing byte
    // and the menu keys.
    AddTiming(burst);
    return burst;
}

}  // namespace xuse
