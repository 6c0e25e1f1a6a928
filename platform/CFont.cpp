// Fonts: a LOGFONT kept by handle, made into a toolkit font the first time
// it is drawn with (the toolkit may not run yet when a font is created).
#include "platform/CFont.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/internal/Layer.h"

namespace platform_internal {

namespace {

// One created font: the request as given, and the Qt objects Build makes from it. The metrics stay
// null until it is built.
struct FontData {
    LOGFONT logFont{};
    CFont* owner = nullptr;
    bool built = false;
    QFont font;
    std::unique_ptr<QFontMetrics> metrics;
};

// Allocated and never freed, so a CFont destroyed during program exit can still look up its
// handle.
std::unordered_map<HFONT, FontData*>& Fonts()
{
    static auto* fonts = new std::unordered_map<HFONT, FontData*>;
    return *fonts;
}

// Handles are counted numbers, not addresses: the first is 0x20004, the next 0x20008. A deleted
// font's number is not given out again, so an old handle finds no entry instead of another font.
std::uintptr_t g_nextFont = 0x20000;

HFONT Register(FontData* data)
{
    g_nextFont += 4;
    HFONT h = reinterpret_cast<HFONT>(g_nextFont);
    Fonts()[h] = data;
    return h;
}

int CellHeight(const QFont& f)
{
    QFontMetrics m(f);
    return m.ascent() + m.descent();
}

// A positive height is the character cell: find the pixel size whose
// ascent plus descent comes closest without exceeding it.
int PixelSizeForCell(QFont f, int cell)
{
    int px = cell;
    for (int i = 0; i < 4; ++i) {
        f.setPixelSize(px);
        const int got = CellHeight(f);
        if (got == cell || got <= 0)
            break;
        // Scales by the measured error: if a cell of 16 tried at 16 pixels measures 19, the next
        // try is 16 * 16 / 19, rounded to 13.
        px = std::max(1, int(std::lround(double(px) * cell / got)));
    }
    f.setPixelSize(px);
    // Rounding can still leave the font too tall, so it steps down until it fits or reaches one
    // pixel.
    while (px > 1 && CellHeight(f) > cell)
        f.setPixelSize(--px);
    return px;
}

void Build(FontData& d)
{
    const LOGFONT& lf = d.logFont;
    // A face name that fills the whole array has no terminator; the extra byte supplies it.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    QFont f{QString::fromLatin1(face)};
    const int family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 0x03) == 1 || family == 0x30)
        f.setStyleHint(QFont::TypeWriter);
    else if (family == 0x10)
        f.setStyleHint(QFont::Serif);
    else
        f.setStyleHint(QFont::SansSerif);
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // The size comes last because PixelSizeForCell measures the font with its weight and style
    // already set. A height of -12 is taken directly as 12 pixels.
    if (lf.lfHeight < 0)
        f.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        f.setPixelSize(PixelSizeForCell(f, lf.lfHeight));
    else
        f.setPixelSize(12);
    d.font = f;
    d.metrics = std::make_unique<QFontMetrics>(f);
    d.built = true;
}

FontData* StockData()
{
    static FontData* stock = [] {
        auto* d = new FontData;
        d->logFont.lfHeight = -11;  // 8 points at 96 DPI
        d->logFont.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(d->logFont.lfFaceName, "MS Shell Dlg");
        return d;
    }();
    return stock;
}

}  // namespace

CFont* StockFont()
{
    static CFont* font = [] {
        auto* f = new CFont;
        FontData* d = StockData();
        f->m_hObject = Register(d);
        d->owner = f;
        return f;
    }();
    return font;
}

// A null, unknown or deleted handle yields the stock font. The returned reference and the metrics
// pointer last until that font is deleted.
const QFont& QtFontOf(HFONT font, const QFontMetrics** metrics)
{
    FontData* d = nullptr;
    if (font) {
        auto it = Fonts().find(font);
        if (it != Fonts().end())
            d = it->second;
    }
    if (!d) {
        StockFont();
        d = StockData();
    }
    if (!d->built)
        Build(*d);
    if (metrics)
        *metrics = d->metrics.get();
    return d->font;
}

QFont FontOf(HFONT font) { return QtFontOf(font, nullptr); }

}  // namespace platform_internal

using namespace platform_internal;

CFont::~CFont() { DeleteObject(); }

CFont* CFont::FromHandle(HFONT font)
{
    if (!font)
        return nullptr;
    auto it = Fonts().find(font);
    return it == Fonts().end() ? nullptr : it->second->owner;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return FALSE;
    // The old font goes first and the new one gets a new handle, so a window still holding the old
    // handle falls back to the stock font.
    DeleteObject();
    auto* d = new FontData;
    d->logFont = *logFont;
    d->owner = this;
    m_hObject = Register(d);
    return TRUE;
}

BOOL CFont::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    auto it = Fonts().find(m_hObject);
    if (it != Fonts().end()) {
        // The stock font refuses deletion and keeps its handle, since QtFontOf falls back on its
        // data.
        if (it->second == StockData())
            return FALSE;
        delete it->second;
        Fonts().erase(it);
    }
    m_hObject = nullptr;
    return TRUE;
}

// Gives back the request as it was made, not the pixel size or style hint Build derived from it.
int CFont::GetLogFont(LOGFONT* logFont) const
{
    auto it = Fonts().find(m_hObject);
    if (!logFont || !m_hObject || it == Fonts().end())
        return 0;
    *logFont = it->second->logFont;
    return int(sizeof(LOGFONT));
}
