#include "report/Fonts.h"

#include <map>
#include <mutex>
#include <set>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QString>

namespace report::fonts {

namespace {

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The measures of one font, its line height and ascent read once.
struct Measures {
    QFontMetricsF metrics;
    double height;
    double ascent;
    // The text measured last in this font and its width: a report measures the
    // same caption on every row.
    std::string lastText;
    double lastWidth = -1;
};

struct FontCache {
    std::set<std::string> checked;
    std::map<std::string, std::string> families;
    std::map<std::tuple<std::string, double, bool, bool, bool>, Measures> metrics;
    // The font measured last: a report measures the same font many times in a row.
    Measures* last = nullptr;
    TFont lastFont;
};

FontCache& Cache() {
    static FontCache c;
    return c;
}

// A 96 dpi device for measuring.
const QImage& MeasureDevice() {
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return img;
}

Measures& Metrics(const TFont& f) {
    auto& c = Cache();
    if (c.last && f.Size == c.lastFont.Size && f.Bold == c.lastFont.Bold && f.Italic == c.lastFont.Italic &&
        f.Underline == c.lastFont.Underline && f.Name == c.lastFont.Name)
        return *c.last;
    const auto key = std::make_tuple(f.Name, f.Size, f.Bold, f.Italic, f.Underline);
    auto it = c.metrics.find(key);
    if (it == c.metrics.end()) {
        QFontMetricsF m(QtFont(f, 96.0), &MeasureDevice());
        const double height = m.height(), ascent = m.ascent();
        it = c.metrics.emplace(key, Measures{std::move(m), height, ascent, {}, -1}).first;
    }
    c.last = &it->second;
    c.lastFont = f;
    return it->second;
}

}  // namespace

std::string PrintFamily(const std::string& name) {
    auto& c = Cache();
    if (auto it = c.families.find(name); it != c.families.end()) return it->second;
    const std::string low = Lower(name);
    std::string family = name;
    if (low == "arial" || low == "tahoma" || low == "ms sans serif" || low == "helvetica")
        family = "Liberation Sans";
    else if (low == "courier new" || low == "courier")
        family = "Liberation Mono";
    else if (low == "times new roman")
        family = "Liberation Serif";
    if (!QFontDatabase::families().contains(QString::fromStdString(family)))
        throw EReportError("Fonte não instalada: " + family + " (para " + name + ")");
    c.families.emplace(name, family);
    return family;
}

QFont QtFont(const TFont& f, double deviceDpi) {
    QFont q(QString::fromStdString(PrintFamily(f.Name)));
    // The painter is scaled to 96 units per inch; a point size for this device
    // would be scaled again, so it is given at the 96 dpi measure.
    q.setPointSizeF(f.Size * 96.0 / (deviceDpi > 0 ? deviceDpi : 96.0));
    q.setBold(f.Bold);
    q.setItalic(f.Italic);
    q.setUnderline(f.Underline);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    q.setKerning(false);
    return q;
}

double TextWidth(const TFont& f, const std::string& text) {
    Measures& m = Metrics(f);
    if (m.lastWidth < 0 || text != m.lastText) {
        m.lastWidth = m.metrics.horizontalAdvance(QString::fromStdString(text));
        m.lastText = text;
    }
    return m.lastWidth;
}

double LineHeight(const TFont& f) { return Metrics(f).height; }
double Ascent(const TFont& f) { return Metrics(f).ascent; }

}  // namespace report::fonts
