// Fonts: a LOGFONT kept by handle, made into a toolkit font the first time
// it is drawn with (the toolkit may not run yet when a font is created).
#include "platform/public/CFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drawing/Drawing.h"

namespace platform_internal {

namespace {

// What a font draws with, shared by every handle of the same LOGFONT (each
// label owns a font of its own, all alike). The id is never given to
// another face, so a kept picture's key can name the face by it whatever
// becomes of the face; the metrics are asked for by every text drawn,
// where the toolkit would resolve them anew each time.
struct Face : FontFace {
    QFont qtFont;
    std::unique_ptr<QFontMetrics> qtMetrics;
    QRawFont raw;
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
    };
    // Not a QHash: GCC 12 finds a size of -1 in its copy-on-write detach
    // after inlining into the painting code, and warns at every link.
    std::unordered_map<char32_t, Glyph> glyphs;
    // The same for the ASCII characters, found without hashing (a row
    // address is ten of them); index 0 is no glyph.
    Glyph ascii[128];
};

struct FontData {
    LOGFONT logFont{};
    CFont* owner = nullptr;
    Face* face = nullptr;
};

// Handles are never reused: handle kFirstFont + 4 * (i + 1) is slot i,
// null once deleted. Every text drawn finds its font here.
constexpr std::uintptr_t kFirstFont = 0x20000;

// Read by every text drawn: a plain pointer, not a guarded static.
std::vector<FontData*>* g_slots = nullptr;

std::vector<FontData*>& Slots()
{
    if (!g_slots)
        g_slots = new std::vector<FontData*>;
    return *g_slots;
}

FontData** SlotOf(HFONT font)
{
    const auto h = reinterpret_cast<std::uintptr_t>(font);
    if (!g_slots || h <= kFirstFont || (h & 3) != 0 || (h - kFirstFont) / 4 > g_slots->size())
        return nullptr;
    FontData** slot = &(*g_slots)[(h - kFirstFont) / 4 - 1];
    return *slot ? slot : nullptr;
}

FontData* Find(HFONT font)
{
    FontData** slot = SlotOf(font);
    return slot ? *slot : nullptr;
}

HFONT Register(FontData* data)
{
    Slots().push_back(data);
    return reinterpret_cast<HFONT>(kFirstFont + 4 * Slots().size());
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
        px = std::max(1, int(std::lround(double(px) * cell / got)));
    }
    f.setPixelSize(px);
    while (px > 1 && CellHeight(f) > cell)
        f.setPixelSize(--px);
    return px;
}

// The Windows faces the program names are rarely installed here. Tahoma is
// a narrow face, and the row labels are sized for it: a condensed face
// keeps an address of eleven digits (beyond 4 GiB) inside its label.
void SubstituteWindowsFaces()
{
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                                    QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg"),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        return true;
    }();
    (void)done;
}

QFont MakeFont(const LOGFONT& lf)
{
    SubstituteWindowsFaces();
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
    if (lf.lfHeight < 0)
        f.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        f.setPixelSize(PixelSizeForCell(f, lf.lfHeight));
    else
        f.setPixelSize(12);
    return f;
}

Face* FaceFor(const LOGFONT& lf)
{
    static auto* faces = new std::map<std::string, Face*>;
    LOGFONT key = lf;
    const std::size_t n = strnlen(key.lfFaceName, LF_FACESIZE);
    std::memset(key.lfFaceName + n, 0, LF_FACESIZE - n);
    std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
    Face*& face = (*faces)[bytes];
    if (!face) {
        static std::uint32_t lastId = 0;
        face = new Face;
        face->id = ++lastId;
        face->qtFont = MakeFont(lf);
        face->qtMetrics = std::make_unique<QFontMetrics>(face->qtFont);
        face->font = &face->qtFont;
        face->metrics = face->qtMetrics.get();
        face->line = FontLine{face->qtMetrics->ascent(), face->qtMetrics->descent()};
        face->raw = QRawFont::fromFont(face->qtFont);
    }
    return face;
}

FontData* StockData();

// The handle last asked for and its face: a text asks for its font's
// metrics and then for its face. A handle's face never changes while it
// lives.
struct LastFace {
    HFONT font = nullptr;
    Face* face = nullptr;
};
LastFace g_lastFace;

// Off the way of a live handle whose face is made: unknown handles, and
// the first text of a font.
[[gnu::noinline]] Face* FaceOfHandleSlowly(HFONT font)
{
    FontData* d = font ? Find(font) : nullptr;
    const bool found = d != nullptr;
    if (!d) {
        StockFont();
        d = StockData();
    }
    if (!d->face)
        d->face = FaceFor(d->logFont);
    // Only a live handle: one not yet given out may be given out later.
    if (found)
        g_lastFace = LastFace{font, d->face};
    return d->face;
}

// Every text finds its face here: kept small enough to be inlined.
inline Face* FaceOfHandle(HFONT font)
{
    if (font != nullptr && font == g_lastFace.font)
        return g_lastFace.face;
    const auto h = reinterpret_cast<std::uintptr_t>(font);
    if (g_slots && h > kFirstFont && (h & 3) == 0) {
        const std::size_t i = (h - kFirstFont) / 4 - 1;
        if (i < g_slots->size())
            if (const FontData* d = (*g_slots)[i]; d && d->face) {
                g_lastFace = LastFace{font, d->face};
                return d->face;
            }
    }
    return FaceOfHandleSlowly(font);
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

CFont* g_stockFont = nullptr;

CFont* MakeStockFont()
{
    if (!g_stockFont) {
        auto* f = new CFont;
        FontData* d = StockData();
        f->m_hObject = Register(d);
        d->owner = f;
        g_stockFont = f;
    }
    return g_stockFont;
}

const QFont& QtFontOf(HFONT font, const QFontMetrics** metrics, FontLine* line)
{
    Face* face = FaceOfHandle(font);
    if (metrics)
        *metrics = face->metrics;
    if (line)
        *line = face->line;
    return face->qtFont;
}

const FontFace& FaceOf(HFONT font) { return *FaceOfHandle(font); }

std::uint32_t FaceIdOf(HFONT font) { return FaceOfHandle(font)->id; }

namespace {

// The face's own glyph of c, or null: anything the face lacks takes the
// toolkit's full road with its font fallback.
const Face::Glyph* GlyphOf(Face* face, char32_t c)
{
    auto it = face->glyphs.find(c);
    if (it == face->glyphs.end()) {
        if (!face->raw.supportsCharacter(uint(c)))
            return nullptr;
        Face::Glyph g;
        const QString one = QString::fromUcs4(&c, 1);
        const QList<quint32> found = face->raw.glyphIndexesForString(one);
        if (found.size() != 1 || found[0] == 0)
            return nullptr;
        g.index = found[0];
        g.advance = face->raw.advancesForGlyphIndexes(found).value(0).x();
        it = face->glyphs.emplace(c, g).first;
    }
    return &it->second;
}

}  // namespace

bool SimpleAsciiGlyphs(const FontFace& of, const char* text, int count, SimpleGlyphs* out)
{
    if (count < 0 || count > SimpleGlyphs::kMax)
        return false;
    // Every FontFace is a Face (FaceOf), whose glyph tables fill as texts ask.
    Face* face = static_cast<Face*>(const_cast<FontFace*>(&of));
    if (!face->raw.isValid())
        return false;
    qreal x = 0;
    for (int i = 0; i < count; ++i) {
        unsigned c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            return false;
        // Control characters draw as blanks, as on the toolkit's road.
        if (c < 0x20 || c == 0x7F)
            c = ' ';
        Face::Glyph& g = face->ascii[c];
        if (g.index == 0) {
            const Face::Glyph* found = GlyphOf(face, c);
            if (!found)
                return false;
            g = *found;
        }
        out->index[i] = g.index;
        out->x[i] = x;
        x += g.advance;
    }
    out->raw = &face->raw;
    out->count = count;
    out->width = qRound(x);
    return true;
}

bool SimpleGlyphRun(HFONT font, const QString& text, QGlyphRun* run, int* width)
{
    Face* face = FaceOfHandle(font);
    if (!face->raw.isValid())
        return false;
    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal x = 0;
    for (char32_t c : text.toUcs4()) {
        const Face::Glyph* g = GlyphOf(face, c);
        if (!g)
            return false;
        indexes.push_back(g->index);
        positions.push_back(QPointF(x, 0));
        x += g->advance;
    }
    run->setRawFont(face->raw);
    run->setGlyphIndexes(indexes);
    run->setPositions(positions);
    *width = qRound(x);
    return true;
}

}  // namespace platform_internal

using namespace platform_internal;

CFont::~CFont() { DeleteObject(); }

CFont* CFont::FromHandle(HFONT font)
{
    if (!font)
        return nullptr;
    FontData* d = Find(font);
    return d ? d->owner : nullptr;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return FALSE;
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
    if (FontData** slot = SlotOf(m_hObject)) {
        if (*slot == StockData())
            return FALSE;
        delete *slot;
        *slot = nullptr;
    }
    if (g_lastFace.font == m_hObject)
        g_lastFace = LastFace{};
    m_hObject = nullptr;
    return TRUE;
}

int CFont::GetLogFont(LOGFONT* logFont) const
{
    FontData* d = Find(m_hObject);
    if (!logFont || !d)
        return 0;
    *logFont = d->logFont;
    return int(sizeof(LOGFONT));
}
