#include "platform/syscontrols/EditPainting.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/drawing/Drawing.h"
#include "platform/public/CDC.h"
#include "platform/public/CWnd.h"
#include "platform/window/Window.h"

namespace platform_internal {

namespace {

// Blank pixels kept between the text and the left and right edges.
constexpr int kMargin = 1;

QString ToQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QColor SysColor(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

// Grid cells draw the same few short texts over and over, and shaping
// them is most of the cost of painting an edit: so each font keeps its
// short texts shaped, with their widths.
struct EditFont {
    explicit EditFont(HFONT handle) : font(QtFontOf(handle, nullptr)), metrics(font) {}

    struct Shaped {
        QStaticText text;
        int width;
    };
    static constexpr std::size_t kShortText = 16;
    static constexpr std::size_t kMaxShaped = 512;

    // The shaped text of a short text (UTF-8), else null.
    const Shaped* ShapedText(const std::string& utf8) const
    {
        if (utf8.size() > kShortText)
            return nullptr;
        auto it = shaped.find(utf8);
        if (it != shaped.end())
            return &it->second;
        if (shaped.size() >= kMaxShaped)
            shaped.clear();
        QStaticText text(ToQString(utf8));
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        const int width = metrics.horizontalAdvance(text.text());
        return &shaped.emplace(utf8, Shaped{std::move(text), width}).first->second;
    }

    int Width(const std::string& utf8) const
    {
        if (const Shaped* s = ShapedText(utf8))
            return s->width;
        return metrics.horizontalAdvance(ToQString(utf8));
    }

    QFont font;
    QFontMetrics metrics;
    mutable std::unordered_map<std::string, Shaped> shaped;
};

namespace {

// Font handles are never reused, so a handle names one font for good.
// The table lives as long as the process: toolkit fonts must not be
// destroyed after the toolkit.
const EditFont& EditFontOf(HFONT handle)
{
    static auto* fonts = new std::unordered_map<HFONT, std::unique_ptr<EditFont>>;
    std::unique_ptr<EditFont>& f = (*fonts)[handle];
    if (!f)
        f = std::make_unique<EditFont>(handle);
    return *f;
}

}  // namespace

EditLayout::EditLayout(const EditState& state, DWORD style, int clientWidth)
    : m_state(state), m_font(EditFontOf(state.font)), m_clientWidth(clientWidth)
{
    m_textWidth = Advance(state.model.Length());
    const int room = clientWidth - 2 * kMargin;
    if (m_textWidth > room)
        m_textX = kMargin - std::clamp(state.scrollX, 0, MaxScroll());
    else if ((style & ES_CENTER) != 0)
        m_textX = (clientWidth - m_textWidth) / 2;
    else if ((style & ES_RIGHT) != 0)
        m_textX = clientWidth - kMargin - m_textWidth;
    else
        m_textX = kMargin;
}

int EditLayout::Advance(int pos) const
{
    if (pos <= 0)
        return 0;
    return m_font.Width(m_state.model.DisplayPrefix(pos));
}

int EditLayout::MaxScroll() const
{
    // One pixel more than the overhang leaves room for the caret after
    // the last character.
    return std::max(0, m_textWidth - (m_clientWidth - 2 * kMargin) + 1);
}

int EditLayout::CaretX(int pos) const
{
    return m_textX + Advance(pos);
}

int EditLayout::HitTest(int x) const
{
    return m_state.model.HitTest(x, [this](int pos) { return CaretX(pos); });
}

int EditLayout::ScrollForCaret() const
{
    const int room = m_clientWidth - 2 * kMargin;
    if (m_textWidth <= room)
        return 0;
    const int caret = Advance(m_state.model.Caret());
    int scroll = std::clamp(m_state.scrollX, 0, MaxScroll());
    if (caret < scroll)
        scroll = caret;
    else if (caret > scroll + room - 1)
        scroll = caret - room + 1;
    return std::clamp(scroll, 0, MaxScroll());
}

int EditLayout::LineHeight() const
{
    return m_font.metrics.height();
}

int EditLayout::Ascent() const
{
    return m_font.metrics.ascent();
}

void PaintEdit(CDC* dc, const EditState& state, DWORD style, bool enabled, const RECT& client)
{
    if (dc == nullptr)
        return;
    const EditModel& model = state.model;
    const bool active = enabled && state.focused;
    // Everything that places a pixel, taken from the state itself, so a
    // cell shown before is copied without laying its text out. The font
    // handle names one font for good.
    if (IsDeferred(*dc) && std::size_t(model.Length()) <= EditFont::kShortText) {
        const bool selected = active && model.HasSelection();
        CellKey key;
        key.AppendAll('E', state.font, style & (ES_CENTER | ES_RIGHT), state.scrollX, enabled, active,
                      selected ? model.SelStart() : -1, selected ? model.SelEnd() : -1,
                      active && state.caretOn ? model.Caret() : -1, static_cast<unsigned char>(model.Length()));
        key.AppendBytes(model.Text().data(), model.Text().size());
        if (PaintFromCellImage(*dc, key))
            return;
    }
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const EditLayout layout(state, style, width);
    const EditFont& font = EditFontOf(state.font);
    const int lineHeight = layout.LineHeight();
    const int top = std::max(0, (height - lineHeight) / 2);
    const std::string utf8 = model.DisplayPrefix(model.Length());
    QPainter* p = PainterOf(dc);
    if (p == nullptr)
        return;

    p->save();
    p->fillRect(0, 0, width, height, SysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    p->setFont(font.font);
    const QColor textColor = SysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    // The line is centred in the height (top, above): in a grid cell (16
    // pixels, a 12 pixel font) that puts the baseline where the system
    // draws it, while a line at the very top looks lifted. A taller line
    // starts at the top.
    const EditFont::Shaped* shaped = font.ShapedText(utf8);
    const QString text = shaped != nullptr ? QString() : ToQString(utf8);
    auto drawText = [&] {
        if (shaped != nullptr)
            p->drawStaticText(layout.TextX(), top, shaped->text);
        else
            p->drawText(layout.TextX(), top + layout.Ascent(), text);
    };
    p->setPen(textColor);
    drawText();

    if (active && model.HasSelection()) {
        const int x0 = layout.CaretX(model.SelStart());
        const int x1 = layout.CaretX(model.SelEnd());
        const QRect band(x0, top, x1 - x0, lineHeight);
        p->fillRect(band, SysColor(COLOR_HIGHLIGHT));
        p->save();
        p->setClipRect(band, Qt::IntersectClip);
        p->setPen(SysColor(COLOR_HIGHLIGHTTEXT));
        drawText();
        p->restore();
    }
    if (active && state.caretOn) {
        const int x = std::clamp(layout.CaretX(model.Caret()), 0, std::max(0, width - 1));
        p->fillRect(x, top, 1, lineHeight, textColor);
    }
    p->restore();
}

}  // namespace platform_internal
