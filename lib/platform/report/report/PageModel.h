#pragma once
// The page model: what a report's layout produces and every output draws.
//
// A prepared report is a list of pages; each page is a list of draw items
// (texts, lines, rectangles, ellipses, pictures, fills) at positions in pixels
// of 1/96 inch from the page's top left corner, each tagged with the band and
// the control it came from. The printer, the PDF writer, the preview, the
// export filters and the page-model file all work from this model only, so a
// test can check a layout without drawing it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"

namespace report {

// Errors of the report engine (layout, fonts, files).
class EReportError : public rtl::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EReportError"; }
};

// Colours are 0xAARRGGBB; alpha 0 means "none" (transparent).
using TColor = std::uint32_t;
inline constexpr TColor clNone = 0x00000000u;
inline constexpr TColor clBlack = 0xFF000000u;
inline constexpr TColor clWhite = 0xFFFFFFFFu;
inline constexpr TColor RGB(int r, int g, int b) {
    return 0xFF000000u | (static_cast<TColor>(r & 255) << 16) | (static_cast<TColor>(g & 255) << 8) |
           static_cast<TColor>(b & 255);
}

struct TFont {
    std::string Name = "Arial";
    double Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TColor Color = clBlack;
    bool operator==(const TFont&) const = default;
};

enum class TAlignment : std::uint8_t { Left, Right, Center };

enum class TDrawKind : std::uint8_t { Text, Line, Rect, Ellipse, Image };

struct TDrawItem {
    TDrawKind Kind = TDrawKind::Text;
    std::string Band;     // name of the band that printed it
    std::string Control;  // name of the control ("" for the band's own fill and frames)
    // Position and size in pixels (1/96 in). A line runs from (X, Y) to (X + W, Y + H).
    double X = 0, Y = 0, W = 0, H = 0;
    // Text: one line, aligned in its box; the layout cuts or wraps a text so
    // that it fits its box, so an output draws it whole.
    std::string Text;
    // The control's whole value where Text is cut to fit its box (a one-line
    // text, a line of a memo that does not wrap); empty when Text is whole.
    // The exports carry it (ExportText).
    std::string Whole;
    TFont Font;
    TAlignment Alignment = TAlignment::Left;
    // Lines and outlines; PenWidth 0 draws no outline.
    TColor PenColor = clBlack;
    double PenWidth = 1;
    // Fill of rectangles and ellipses.
    TColor BrushColor = clNone;
    // Picture bytes (any format Qt reads); empty prints nothing.
    std::string Picture;
    bool Stretch = false;  // picture sized to the box (else drawn at its size)
};

struct TReportPage {
    std::vector<TDrawItem> Items;
};

// Paper sizes of a page model, in millimetres (portrait measures).
struct TPaper {
    double WidthMM = 210;
    double LengthMM = 297;
    bool Landscape = false;
    // Page size in pixels as printed (swapped when landscape).
    double WidthPx() const;
    double HeightPx() const;
};

class TPageModel {
public:
    TPaper Paper;
    std::string Title;
    std::vector<TReportPage> Pages;

    int PageCount() const { return static_cast<int>(Pages.size()); }
    // Items of a page (1-based) printed by a band / a control.
    std::vector<const TDrawItem*> ItemsOf(int page, const std::string& band, const std::string& control = {}) const;
    // Texts of a page (1-based) in order.
    std::vector<std::string> Texts(int page) const;

    // Our own page-model file: written beside the name and renamed over it.
    void SaveToFile(const std::string& fileName) const;
    // Reads a page-model file. A file that is not one, is damaged or claims
    // more than it holds raises EReportError; nothing is sized by the file's
    // claims.
    static TPageModel LoadFromFile(const std::string& fileName);
    // The same on bytes.
    std::string Serialize() const;
    static TPageModel Deserialize(const std::string& bytes);
};

// Writes the bytes beside the file name and renames them over it, so the file
// is replaced whole or left as it was; errors raise EReportError.
void WriteFileWhole(const std::string& fileName, const std::string& bytes);

// The page-model file type: its name in dialogs and its extension.
inline constexpr const char* kPageModelFileTypeName = "Roderad Report";
inline constexpr const char* kPageModelFileExtension = "RRP";

// Pixels per millimetre at 96 per inch.
inline constexpr double kPxPerMM = 96.0 / 25.4;

}  // namespace report
