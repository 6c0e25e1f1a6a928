/*
 * Draws the random steps of a session and puts each into words. Next first hands out steps already
 * queued, and otherwise picks a kind by weight and fills in the fields that kind uses, guided by
 * the Outlook it is given. A fault is queued together with the step that should meet it, so the
 * two come out one after the other. Every random choice is drawn from m_rng, so adding, removing
 * or reordering a draw changes the steps that follow from the same starting state.
 */
#include "UseSteps.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/testing/Seam.h"

namespace random_use {

namespace {

// The text is what the key types, while vk and mods say how it is pressed: a and A share the key
// 'A' and differ only in MK_SHIFT.
struct TypedKey {
    const char* text;
    UINT vk;
    UINT mods;
};

// Hex digits in both cases, and characters that are no hex digit, which a
// hex cell refuses: blanks, signs, letters past F, Cyrillic letters (one
// byte each in code page 1251).
constexpr std::array<TypedKey, 22> kHexKeys = {{
    {"0", '0', 0}, {"1", '1', 0}, {"2", '2', 0}, {"3", '3', 0}, {"4", '4', 0}, {"5", '5', 0},
    {"6", '6', 0}, {"7", '7', 0}, {"8", '8', 0}, {"9", '9', 0}, {"a", 'A', 0}, {"b", 'B', 0},
    {"c", 'C', 0}, {"d", 'D', 0}, {"e", 'E', 0}, {"f", 'F', 0}, {"A", 'A', MK_SHIFT},
    {"B", 'B', MK_SHIFT}, {"C", 'C', MK_SHIFT}, {"D", 'D', MK_SHIFT}, {"E", 'E', MK_SHIFT},
    {"F", 'F', MK_SHIFT},
}};
// The Cyrillic entries carry the key that types them on a Russian layout, so я comes with 'Z' and
// Ф with 'A' and Shift.
constexpr std::array<TypedKey, 12> kOtherKeys = {{
    {"g", 'G', 0}, {"G", 'G', MK_SHIFT}, {"x", 'X', 0}, {"X", 'X', MK_SHIFT}, {"z", 'Z', 0},
    {" ", VK_SPACE, 0}, {"-", 0xBD, 0}, {"+", 0xBB, MK_SHIFT}, {".", 0xBE, 0},
    {"Ж", 0xBA, MK_SHIFT}, {"я", 'Z', 0}, {"Ф", 'A', MK_SHIFT},
}};
// Digits alone, such as a1b2, are accepted by the model and trimmed to the room in the cell; a
// text with a blank, a sign, a line break or another letter is refused whole, even if it also
// holds digits.
constexpr std::array<const char*, 16> kClipboardTexts = {
    "41", "7", "a1b2", "", "x\n5", " 9", "-1", "-2", "ZZ", "Ж5", "0x", "\n7", "FF", "c", "+3", "5\r\n6",
};
// Sixteen columns by twenty rows, the same grid that the hover steps draw from; it must change
// together with them.
constexpr std::uint64_t PAGE_SIZE_BYTES = 320;
constexpr std::array<UINT, 6> kNavKeys = {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN};

const char* NavName(UINT vk)
{
    switch (vk) {
    case VK_PRIOR: return "PageUp";
    case VK_NEXT: return "PageDown";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_UP: return "Up";
    case VK_DOWN: return "Down";
    default: return "?";
    }
}

std::string Mods(UINT mods)
{
    std::string s;
    if (mods & MK_CONTROL)
        s += "Ctrl+";
    if (mods & MK_SHIFT)
        s += "Shift+";
    return s;
}

// Line breaks are written as escapes so that a step's description stays on one line.
std::string Quoted(const std::string& text)
{
    std::string s = "\"";
    for (char c : text) {
        if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            s += "\\r";
        else
            s += c;
    }
    return s + "\"";
}

// The count holds the repeats after the first press, so a count of 2 means three key-downs and 0
// adds no words.
std::string Held(int repeats)
{
    return repeats > 0 ? " held for " + std::to_string(repeats) + " repeats" : "";
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new Spot; the return after it serves values outside the enumeration.
const char* SpotName(Spot spot)
{
    switch (spot) {
    case Spot::CharCell: return "character cell";
    case Spot::HexCell: return "hex cell";
    case Spot::RowLabel: return "row label";
    case Spot::ColumnHeader: return "column header";
    case Spot::Percent: return "percent label";
    case Spot::EncodingLabel: return "encoding label";
    case Spot::Background: return "dialog background";
    }
    return "?";
}

const char* CallName(int call)
{
    using platform_seam::FileCall;
    switch (FileCall(call)) {
    case FileCall::Open: return "open";
    case FileCall::Seek: return "lseek";
    case FileCall::Read: return "read";
    case FileCall::Write: return "write";
    case FileCall::Fstat: return "fstat";
    case FileCall::Stat: return "stat";
    case FileCall::Fdatasync: return "fdatasync";
    case FileCall::Close: return "close";
    case FileCall::Flock: return "flock";
    case FileCall::Statfs: return "statfs";
    case FileCall::Fstatfs: return "fstatfs";
    }
    return "?";
}

const char* ErrorName(int error)
{
    switch (error) {
    case EIO: return "EIO";
    case ENOSPC: return "ENOSPC";
    case EBADF: return "EBADF";
    case EACCES: return "EACCES";
    case EMFILE: return "EMFILE";
    case ENOENT: return "ENOENT";
    case EINTR: return "EINTR";
    default: return "another errno";
    }
}

}  // namespace

std::string Describe(const Step& s)
{
    // Shared by the cases that format numbers; snprintf cuts a longer text short instead of
    // writing past the end.
    char buf[160];
    switch (s.kind) {
    case StepKind::NavKey: return Mods(s.mods) + NavName(s.vk);
    case StepKind::HeldNavKey:
        std::snprintf(buf, sizeof buf, "%s held for %d repeats", NavName(s.vk), s.count);
        return buf;
    case StepKind::Hover:
        std::snprintf(buf, sizeof buf, "mouse over %s %d,%d at %.2f,%.2f", SpotName(s.spot), s.column, s.row,
                      s.fx, s.fy);
        return buf;
    case StepKind::TypeChar: return "type " + Quoted(s.text) + Held(s.count);
    case StepKind::Backspace: return "Backspace" + Held(s.count);
    // Next gives Delete no repeat count, so none is described here, unlike Backspace.
    case StepKind::Delete: return "Delete";
    case StepKind::Left: return Mods(s.mods) + "Left";
    case StepKind::Right: return Mods(s.mods) + "Right";
    case StepKind::SelectAll: return "Ctrl+A";
    case StepKind::Copy: return "Ctrl+C";
    case StepKind::Cut: return "Ctrl+X";
    case StepKind::Paste: return "Ctrl+V";
    case StepKind::SetClipboard: return "clipboard set to " + Quoted(s.text);
    case StepKind::Encoding: return s.count == 1 ? "menu DOS" : "menu Win";
    case StepKind::Close: return "menu Close";
    case StepKind::Open:
        std::snprintf(buf, sizeof buf, "menu Open file %d, %s to closing, %s", s.file, s.yes ? "yes" : "no",
                      s.cancel ? "dialog cancelled" : "chosen");
        return buf;
    case StepKind::CutShort:
        // The cast makes the argument match %llu on platforms where std::uint64_t is unsigned
        // long.
        std::snprintf(buf, sizeof buf, "file %d cut to %llu bytes from outside", s.file,
                      static_cast<unsigned long long>(s.length));
        return buf;
    case StepKind::Replace:
        std::snprintf(buf, sizeof buf, "file %d replaced from outside by one of %llu bytes", s.file,
                      static_cast<unsigned long long>(s.length));
        return buf;
    case StepKind::Remove:
        std::snprintf(buf, sizeof buf, "file %d removed from outside", s.file);
        return buf;
    case StepKind::Fault:
        std::snprintf(buf, sizeof buf, "in the next step, the first file call %s fails with %s", CallName(s.call),
                      ErrorName(s.error));
        return buf;
    }
    return "?";
}

// Both ends are included, so a table index is drawn up to size - 1, and low must not exceed high.
int StepGenerator::Uniform(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_rng);
}

// The range stops short of 0 and 1, so a position scaled by it stays off the edges.
double StepGenerator::Fraction() { return std::uniform_real_distribution<double>(0.05, 0.95)(m_rng); }

bool StepGenerator::Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }

Step StepGenerator::OpenStep(const Outlook& o)
{
    Step s;
    s.kind = StepKind::Open;
    // Reopening the file that is already open is made likelier on purpose of coverage: it goes
    // through a close first. An index equal to fileCount names no file, and the model then uses
    // its missing path; with a file open that happens in 0.7 * 0.08, about 6%, of these steps.
    if (o.openFile >= 0 && Chance(0.3))
        s.file = o.openFile;
    else
        s.file = Chance(0.08) ? o.fileCount : Uniform(0, o.fileCount - 1);
    // The answer counts only while a file is open, when the model asks before closing it. The
    // cancel comes after that, so a cancelled dialog can still leave the old file closed.
    s.yes = Chance(0.85);
    s.cancel = Chance(0.08);
    return s;
}

// Queues the fault directly before its step, because the model disarms it at the end of the next
// step whether or not it fired. The lists name calls the step can make, not calls it is sure to
// reach.
void StepGenerator::QueueFault(const Outlook& o)
{
    using platform_seam::FileCall;
    using Calls = std::vector<FileCall>;
    // An interruption is retried and so changes nothing.
    constexpr int kErrors[] = {EIO, ENOSPC, EBADF, EINTR};
    constexpr int kOpenErrors[] = {EIO, ENOSPC, EBADF, EACCES, EMFILE, ENOENT, EINTR};
    // The step that meets the fault, and the calls into the file layer it makes.
    Step next;
    Calls calls;
    // With nothing open only the first case can be drawn, since the others need an open file to
    // make their calls.
    switch (Uniform(0, o.isOpen ? 3 : 0)) {
    case 0:
        next = OpenStep(o);
        // A refusal or a cancelled dialog would end the step before it reached the open, so both
        // are overridden.
        next.yes = true;
        next.cancel = false;
        calls = {FileCall::Stat,    FileCall::Statfs, FileCall::Open, FileCall::Fstat,
                 FileCall::Fstatfs, FileCall::Flock,  FileCall::Seek, FileCall::Read};
        // Opening over an open file closes that one first, which adds the calls of a close.
        if (o.isOpen)
            calls.insert(calls.end(), {FileCall::Fdatasync, FileCall::Close});
        break;
    case 1:
        next.kind = StepKind::Close;
        calls = {FileCall::Fdatasync, FileCall::Close};
        break;
    case 2:
        // A key that causes no redraw makes no file call, and the fault then passes without
        // firing.
        next.kind = StepKind::NavKey;
        next.vk = kNavKeys[std::size_t(Uniform(0, int(kNavKeys.size()) - 1))];
        calls = {FileCall::Fstat, FileCall::Stat, FileCall::Seek, FileCall::Read};
        break;
    default: {
        // A digit typed into a cell inside the file, just given the focus.
        if (o.openLength > o.offset) {
            // With length 1000 and offset 960, 40 bytes are in view, so the index runs from 0 to
            // 39; index 37 is column 5, row 2.
            const std::uint64_t inside = std::min<std::uint64_t>(o.openLength - o.offset, PAGE_SIZE_BYTES);
            const int index = Uniform(0, int(inside) - 1);
            Step hover;
            hover.kind = StepKind::Hover;
            hover.spot = Spot::CharCell;
            hover.column = index % 16;
            hover.row = index / 16;
            hover.fx = Fraction();
            hover.fy = Fraction();
            m_queued.push_back(hover);
        }
        const TypedKey& key = kHexKeys[std::size_t(Uniform(0, int(kHexKeys.size()) - 1))];
        next.kind = StepKind::TypeChar;
        next.text = key.text;
        next.vk = key.vk;
        next.mods = key.mods;
        // Read belongs here although typing writes: the model reads the byte back when a write
        // fails or is refused, and reads the page again after a cut.
        calls = {FileCall::Fstat, FileCall::Stat, FileCall::Seek, FileCall::Write, FileCall::Read};
        break;
    }
    }
    // Now and then a call the step may not make at all.
    if (Chance(0.1))
        calls = {FileCall::Open,  FileCall::Seek, FileCall::Read,      FileCall::Write, FileCall::Fstat,
                 FileCall::Stat, FileCall::Fdatasync, FileCall::Close, FileCall::Flock, FileCall::Statfs,
                 FileCall::Fstatfs};
    Step fault;
    fault.kind = StepKind::Fault;
    fault.call = int(calls[std::size_t(Uniform(0, int(calls.size()) - 1))]);
    // Open has its own, longer list of errors. The upper bounds 6 and 3 are the last indexes of
    // the two arrays and must follow any change to them.
    fault.error = fault.call == int(FileCall::Open) ? kOpenErrors[Uniform(0, 6)] : kErrors[Uniform(0, 3)];
    m_queued.push_back(fault);
    m_queued.push_back(next);
}

Step StepGenerator::Next(const Outlook& o)
{
    // Queued steps were built from an earlier Outlook and are returned as they are, without a new
    // draw.
    if (!m_queued.empty()) {
        const Step s = m_queued.front();
        m_queued.pop_front();
        return s;
    }
    // Weights of the kinds of step; opening is likelier while nothing is open.
    struct Weight {
        StepKind kind;
        double weight;
    };
    // The weights are relative and need not add up to 100. With everything enabled they total
    // 94.95 while a file is open, so Open comes up in under 1% of draws; with none open the total
    // is 102.17 and Open gets nearly 12%.
    const Weight weights[] = {
        {StepKind::Hover, 26},    {StepKind::TypeChar, 26},   {StepKind::Backspace, 5},
        {StepKind::Delete, 4},    {StepKind::Left, 4},        {StepKind::Right, 4},
        {StepKind::SelectAll, 1}, {StepKind::Copy, 1},        {StepKind::Cut, 1},
        {StepKind::Paste, 3},     {StepKind::SetClipboard, 1}, {StepKind::NavKey, 10},
        {StepKind::HeldNavKey, 1.5}, {StepKind::Encoding, 2}, {StepKind::Close, o.isOpen ? 0.7 : 0.2},
        {StepKind::Open, o.isOpen ? 0.8 : 12},
        {StepKind::CutShort, o.cutShort ? (o.isOpen ? 0.6 : 0.1) : 0},
        {StepKind::Replace, o.cutShort ? (o.isOpen ? 0.25 : 0.05) : 0},
        {StepKind::Remove, o.cutShort ? (o.isOpen ? 0.1 : 0.02) : 0},
        {StepKind::Fault, o.faults ? (o.isOpen ? 3.0 : 0.3) : 0},
    };
    double total = 0;
    for (const Weight& w : weights)
        total += w.weight;
    // The loop takes each weight off in turn: a pick of 30 passes Hover, leaves 4 and lands on
    // TypeChar. A weight of 0 can't be chosen, as pick never falls below 0.
    double pick = std::uniform_real_distribution<double>(0, total)(m_rng);
    // Stands if rounding carries the pick past the last weight.
    StepKind kind = StepKind::Hover;
    for (const Weight& w : weights) {
        if (pick < w.weight) {
            kind = w.kind;
            break;
        }
        pick -= w.weight;
    }

    Step s;
    s.kind = kind;
    switch (kind) {
    case StepKind::NavKey:
    case StepKind::HeldNavKey:
        s.vk = kNavKeys[std::size_t(Uniform(0, int(kNavKeys.size()) - 1))];
        if (kind == StepKind::HeldNavKey) {
            s.count = Uniform(1, 40);
        } else {
            const int m = Uniform(0, 9);
            // Six in ten presses are plain, two have Shift and two Ctrl. The model passes only the
            // key itself to Navigate, so it expects the same move from all three.
            s.mods = m < 6 ? 0 : m < 8 ? MK_SHIFT : MK_CONTROL;
        }
        break;
    case StepKind::Hover: {
        const int k = Uniform(0, 99);
        // The bounds are cumulative percentages: 55 for character cells, 21 for hex cells, and the
        // remaining 24 for places where the model expects no change.
        s.spot = k < 55   ? Spot::CharCell
                 : k < 76 ? Spot::HexCell
                 : k < 82 ? Spot::RowLabel
                 : k < 88 ? Spot::ColumnHeader
                 : k < 91 ? Spot::Percent
                 : k < 94 ? Spot::EncodingLabel
                          : Spot::Background;
        // Drawn for any spot, even one without cells. The cell may lie past the end of the file,
        // where the model ignores the hover.
        s.column = Uniform(0, 15);
        s.row = Uniform(0, 19);
        s.fx = Fraction();
        s.fy = Fraction();
        break;
    }
    case StepKind::TypeChar: {
        // About 15% of the keys are ones the cell must refuse. Repeats are given only to keys
        // without modifiers.
        const TypedKey& key = Chance(0.85) ? kHexKeys[std::size_t(Uniform(0, int(kHexKeys.size()) - 1))]
                                           : kOtherKeys[std::size_t(Uniform(0, int(kOtherKeys.size()) - 1))];
        s.text = key.text;
        s.vk = key.vk;
        s.mods = key.mods;
        // Now and then held down: it repeats.
        if (key.mods == 0 && Chance(0.05))
            s.count = Uniform(1, 5);
        break;
    }
    case StepKind::Backspace:
        if (Chance(0.1))
            s.count = Uniform(1, 4);
        break;
    case StepKind::Left:
    case StepKind::Right:
        // Shift makes the move extend the selection instead of dropping it.
        s.mods = Chance(0.3) ? MK_SHIFT : 0;
        break;
    case StepKind::SetClipboard:
        s.text = kClipboardTexts[std::size_t(Uniform(0, int(kClipboardTexts.size()) - 1))];
        break;
    case StepKind::Encoding:
        s.count = Uniform(0, 1);
        break;
    case StepKind::Open:
        // Replaces the whole step; OpenStep sets the kind again.
        s = OpenStep(o);
        break;
    case StepKind::CutShort: {
        s.file = o.openFile >= 0 && Chance(0.85) ? o.openFile : Uniform(0, o.fileCount - 1);
        // Mostly a little shorter, so the end stays near the view.
        const std::uint64_t from = s.file == o.openFile ? o.openLength : 1000;
        const int how = Uniform(0, 9);
        // One in ten cuts to nothing, six take off 1 to 400 bytes and three divide the length.
        // Taking 250 from 1000 leaves 750; from a length of 100 the minimum takes just 100, so the
        // unsigned subtraction stops at 0.
        s.length = how == 0   ? 0
                   : how < 7 ? from - std::min<std::uint64_t>(from, std::uint64_t(Uniform(1, 400)))
                             : from / std::uint64_t(Uniform(2, 8));
        break;
    }
    // The upper bound of fileCount - 2 needs a session of at least two files.
    case StepKind::Replace:
    case StepKind::Remove:
        // The last file, the one beyond 4 GiB, keeps its name all session.
        s.file = o.openFile >= 0 && o.openFile < o.fileCount - 1 && Chance(0.8) ? o.openFile
                                                                                 : Uniform(0, o.fileCount - 2);
        s.length = std::uint64_t(Uniform(0, 1500));
        // The model uses this as the salt of the replacement's bytes. As it is never 0, each byte
        // differs from the unsalted pattern at the same offset. A removal ignores both count and
        // length.
        s.count = Uniform(1, 255);
        break;
    case StepKind::Fault:
        QueueFault(o);
        // The queue now holds at least the fault and its step, so this call returns its front at
        // once and goes no deeper.
        return Next(o);
    // The other kinds, such as Delete, Copy and Close, need nothing beyond the kind itself.
    default:
        break;
    }
    return s;
}

}  // namespace random_use
