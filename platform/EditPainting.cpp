/*
 * Lays out and paints a single-line edit with Qt. An EditLayout measures the whole text when it is
 * built and fixes the x where the text starts; caret positions and hit tests are counted from that
 * x, and PaintEdit draws at it. The state is only read: ScrollForCaret returns an offset, which
 * takes effect once a layout is built from a state holding it as scrollX.
 */
#include "platform/EditPainting.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "platform/CDC.h"
#include "platform/CWnd.h"
#include "platform/internal/WindowClass.h"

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

// The member font is declared before fm, which is built from it; this->font picks that member, not
// the handle of the same name.
struct EditLayout::Metrics {
    explicit Metrics(HFONT font) : font(FontOf(font)), fm(this->font) {}
    QFont font;
    QFontMetrics fm;
};

EditLayout::EditLayout(const EditState& state, DWORD style, int clientWidth)
    : m_state(state), m_metrics(std::make_unique<Metrics>(state.font)), m_clientWidth(clientWidth)
{
    // Set before MaxScroll reads it. Text 14 wide in a client width of 20 is centred at 3; text 30
    // wide overflows the room of 18, so alignment is ignored and the start ranges from 1 down to
    // -12.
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

// Defined here, where Metrics is a complete type, because unique_ptr has to delete it.
EditLayout::~EditLayout() = default;

int EditLayout::Advance(int pos) const
{
    if (pos <= 0)
        return 0;
    return m_metrics->fm.horizontalAdvance(ToQString(m_state.model.DisplayPrefix(pos)));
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

// Moves the present scroll only as far as the caret needs. With a room of 18, text 30 wide and
// scroll 0, a caret at 25 gives 25 - 18 + 1 = 8, which puts it on the room's last pixel.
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
    return m_metrics->fm.height();
}

int EditLayout::Ascent() const
{
    return m_metrics->fm.ascent();
}

void PaintEdit(CDC* dc, const EditState& state, DWORD style, bool enabled, const RECT& client)
{
    QPainter* p = PainterOf(dc);
    if (p == nullptr)
        return;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const EditLayout layout(state, style, width);
    const EditModel& model = state.model;

    p->save();
    p->fillRect(0, 0, width, height, SysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    p->setFont(FontOf(state.font));
    const QColor textColor = SysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    // One line at the top, as the system's single-line edit has it.
    const int top = 0;
    const int baseline = top + layout.Ascent();
    const int lineHeight = layout.LineHeight();
    const QString text = ToQString(model.DisplayPrefix(model.Length()));
    p->setPen(textColor);
    p->drawText(layout.TextX(), baseline, text);

    const bool active = enabled && state.focused;
    if (active && model.HasSelection()) {
        const int x0 = layout.CaretX(model.SelStart());
        const int x1 = layout.CaretX(model.SelEnd());
        const QRect band(x0, top, x1 - x0, lineHeight);
        p->fillRect(band, SysColor(COLOR_HIGHLIGHT));
        // The whole text is drawn again, clipped to the band, so the selected glyphs land exactly
        // on the first drawing.
        p->save();
        p->setClipRect(band, Qt::IntersectClip);
        p->setPen(SysColor(COLOR_HIGHLIGHTTEXT));
        p->drawText(layout.TextX(), baseline, text);
        p->restore();
    }
    if (active && state.caretOn) {
        // Holds the caret inside the client area; the inner max keeps the range valid when the
        // width is 0.
        const int x = std::clamp(layout.CaretX(model.Caret()), 0, std::max(0, width - 1));
        p->fillRect(x, top, 1, lineHeight, textColor);
    }
    p->restore();
}

}  // namespace platform_internal
