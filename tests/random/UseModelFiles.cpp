// The file side of the session's model: opening, closing, the refresh and
// the typed byte's write, with the look at the file before each, the faults
// that can meet them, and what other programs do to the files.
#include <cerrno>
#include <cstdio>

#include "UseModel.h"
#include "platform/public/CFileException.h"
#include "tests/support/HexReference.h"
#include "tests/support/ViewRules.h"

namespace random_use {

using platform_seam::FileCall;

std::uint8_t FileModel::ByteAt(std::uint64_t offset) const
{
    if (offset >= length)
        return 0;
    const auto it = bytes.find(offset);
    if (it != bytes.end())
        return it->second;
    return offset < patternEnd ? std::uint8_t(Pattern(offset) ^ salt) : 0;
}

std::string FailureText(int error, const std::string& path)
{
    return CFileException(CFileException::OsErrorToException(error), error, path.c_str()).GetErrorMessage().str();
}

bool SessionModel::Fails(FileCall call, int* error)
{
    if (faultCall != int(call))
        return false;
    faultCall = -1;
    ++counts.faults;
    // An interrupted call is made again, and then it goes through.
    if (faultError == EINTR)
        return false;
    if (error)
        *error = faultError;
    return true;
}

Box SessionModel::ErrorBox(int error, const std::string& failedPath) const
{
    // A file exception that reaches the framework: its standard box.
    return Box{FailureText(error, failedPath), "Varnel", MB_ICONEXCLAMATION};
}

FileModel& SessionModel::OpenContent()
{
    return detached ? *detached : files[std::size_t(openFile)];
}

bool SessionModel::LookAtFile(bool* gone, bool* cut, int* error)
{
    // The open file's status first; a file without a name is not looked
    // for under its path.
    if (Fails(FileCall::Fstat, error) || (!detached && Fails(FileCall::Stat, error)))
        return false;
    *gone = detached.has_value();
    *cut = OpenContent().length < length;
    if (*cut) {
        length = OpenContent().length;
        cutOwed = true;
    }
    if (*gone && !goneShown)
        goneOwed = true;
    return true;
}

void SessionModel::TellWhatIsOwed()
{
    if (cutOwed) {
        cutOwed = false;
        ++counts.cutShortTold;
        boxes.push_back(Box{"Файл " + path + " стал короче: байты за его новым концом не показываются и не записываются.",
                            "Предупреждение", MB_OK});
    }
    if (goneOwed) {
        goneOwed = false;
        goneShown = true;
        ++counts.goneTold;
        boxes.push_back(Box{"Файл " + path +
                                " на диске больше не тот, что открыт для правки: его удалили или заменили. "
                                "Изменения в нём не записываются.",
                            "Ошибка", MB_OK});
    }
}

void SessionModel::Edited(int column, int row)
{
    // A change of a cell's text writes the number it reads, for a cell
    // inside the file as the window knows it; an empty cell writes nothing.
    if (!isOpen)
        return;
    const int value = test_support::ReferenceByteValue(cells[column][row].text);
    if (value == -1)
        return;
    const std::uint64_t at = view_rules::CellOffset(offset, column, row);
    if (!view_rules::InsideFile(at, length))
        return;
    // Whatever keeps the typed byte out of the file, the cell then shows
    // the byte the file holds.
    auto failed = [&](int error) {
        ShowFileByte(column, row);
        boxes.push_back(ErrorBox(error, path));
    };
    bool gone = false, cut = false;
    int error = 0;
    if (!LookAtFile(&gone, &cut, &error))
        return failed(error);
    // Never into a file gone from its path, nor at or past its real end.
    const bool refused = gone || !view_rules::InsideFile(at, length);
    if (gone)
        goneOwed = true;
    if (!refused) {
        if (Fails(FileCall::Seek, &error) || Fails(FileCall::Write, &error))
            return failed(error);
        OpenContent().bytes[at] = std::uint8_t(value & 0xFF);
        ++counts.writes;
    }
    // A cut redraws the page, which disables the cells past the new end.
    if (cut) {
        if (!Refresh(&error))
            return failed(error);
    } else if (refused) {
        ShowFileByte(column, row);
    }
    TellWhatIsOwed();
}

void SessionModel::ShowFileByte(int column, int row)
{
    const std::uint64_t at = offset + std::uint64_t(row) * GRID_COLS + std::uint64_t(column);
    const FileModel& f = OpenContent();
    int error = 0;
    // When even that read fails, the byte as last read stands in for it.
    std::uint8_t value = page[std::size_t(PageIndex(column, row))];
    if (at < length && !Fails(FileCall::Seek, &error) && !Fails(FileCall::Read, &error) && at < f.length)
        value = f.ByteAt(at);
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    cells[column][row] = EditCell{text, 0, 2};
}

bool SessionModel::Refresh(int* error)
{
    if (isOpen) {
        // The file is looked at first: one cut short lowers the length,
        // and the view moves back inside it. A failure changes no cell.
        bool gone = false, cut = false;
        if (!LookAtFile(&gone, &cut, error))
            return false;
        // The offset moves with the page, or not at all.
        const std::uint64_t shown = offset;
        if (length == 0 ? offset != 0 : offset >= length)
            offset = length > std::uint64_t(PAGE_SIZE) ? length - PAGE_SIZE : 0;
        if (Fails(FileCall::Seek, error) || Fails(FileCall::Read, error)) {
            offset = shown;
            return false;
        }
    }
    ++counts.refreshes;
    for (int i = 0; i < PAGE_SIZE; ++i)
        page[std::size_t(i)] = isOpen ? OpenContent().ByteAt(offset + std::uint64_t(i)) : 0;
    UpdateCharCells();
    char text[8];
    for (int c = 0; c < GRID_COLS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            std::snprintf(text, sizeof text, "%02X", page[std::size_t(PageIndex(c, r))]);
            cells[c][r] = EditCell{text, 0, 0};
            hexEnabled[c][r] = isOpen && offset + std::uint64_t(PageIndex(c, r)) < length;
            // A disabled window loses the focus.
            if (!hexEnabled[c][r] && focusCol == c && focusRow == r)
                focusCol = focusRow = -1;
        }
    }
    percent = PercentNow();
    TellWhatIsOwed();
    return true;
}

bool SessionModel::Close()
{
    int error = 0;
    // The bytes are waited for on the disk, then the file is closed.
    const bool failed = Fails(FileCall::Fdatasync, &error) || Fails(FileCall::Close, &error);
    const std::string closed = path;
    // The file is let go even when that fails: the window says so.
    isOpen = false;
    openFile = -1;
    detached.reset();
    length = 0;
    offset = 0;
    highlight = false;
    cutOwed = goneOwed = false;
    Refresh(&error);
    if (failed)
        boxes.push_back(ErrorBox(error, closed));
    return !failed;
}

void SessionModel::Open(const Step& s)
{
    if (isOpen) {
        boxes.push_back(Box{"Закрыть файл \"" + path + "\"", "Предупреждение", MB_YESNO});
        if (!s.yes)
            return;
        // A failing close ends the command there.
        if (!Close())
            return;
    }
    path.clear();
    if (s.cancel)
        return;
    const bool named = s.file < int(files.size());
    const bool missing = !named || !files[std::size_t(s.file)].exists;
    const std::string chosen = named ? files[std::size_t(s.file)].path : missingPath;
    int error = 0;
    // The looks at the path before the open only refuse special and kernel
    // files; a failure of either is no reason to refuse.
    Fails(FileCall::Stat, &error);
    Fails(FileCall::Statfs, &error);
    if (Fails(FileCall::Open, &error) || (missing && (error = ENOENT) != 0) || Fails(FileCall::Fstat, &error) ||
        Fails(FileCall::Fstatfs, &error) || Fails(FileCall::Flock, &error)) {
        boxes.push_back(Box{"Ошибка открытия файла: " + FailureText(error, chosen), "Ошибка", MB_OK});
        return;
    }
    // Measuring: a seek to the end, the length, a seek back to the start.
    if (Fails(FileCall::Seek, &error) || Fails(FileCall::Fstat, &error) || Fails(FileCall::Seek, &error)) {
        boxes.push_back(ErrorBox(error, chosen));
        return;
    }
    path = chosen;
    ++counts.opens;
    isOpen = true;
    openFile = s.file;
    length = files[std::size_t(s.file)].length;
    offset = 0;
    cutOwed = goneOwed = goneShown = false;
    if (!Refresh(&error)) {
        // A file whose first page cannot be read is let go again.
        isOpen = false;
        openFile = -1;
        length = 0;
        path.clear();
        boxes.push_back(ErrorBox(error, chosen));
    }
}

void SessionModel::Outside(const Step& s)
{
    FileModel& f = files[std::size_t(s.file)];
    // What was open stays open under no name: its bytes stay readable.
    const bool holdsOpen = isOpen && openFile == s.file && !detached;
    switch (s.kind) {
    case StepKind::CutShort:
        if (f.exists && s.length < f.length) {
            ++counts.cutShort;
            f.length = s.length;
            f.bytes.erase(f.bytes.lower_bound(s.length), f.bytes.end());
        }
        break;
    case StepKind::Replace:
        ++counts.replaced;
        if (holdsOpen)
            detached = f;
        f = FileModel{f.path, s.length, s.length, std::uint8_t(s.count), {}, true};
        break;
    case StepKind::Remove:
        if (!f.exists)
            break;
        ++counts.removed;
        if (holdsOpen)
            detached = f;
        f = FileModel{f.path, 0, 0, 0, {}, false};
        break;
    default:
        break;
    }
}

}  // namespace random_use
