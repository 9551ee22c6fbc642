/*
 * Answers queries on a prepared report's pages and moves the whole model to and from a compact
 * binary file. Serialize puts the fields through a Writer in a fixed order, and Deserialize takes
 * them back through a Reader in that same order, so the two must change together. The reading side
 * checks counts, lengths, flags and ranges as it goes and ends in Damaged at the first value that
 * cannot be right. SaveToFile passes the bytes to WriteFileWhole, which works through a temporary
 * file, while LoadFromFile limits the size before it reads.
 */
#include "report/PageModel.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace report {

// Landscape swaps the two measures: A4 is about 793.7 px wide in portrait and 1122.5 px in
// landscape.
double TPaper::WidthPx() const { return (Landscape ? LengthMM : WidthMM) * kPxPerMM; }
double TPaper::HeightPx() const { return (Landscape ? WidthMM : LengthMM) * kPxPerMM; }

// The pointers lead into this model's items, so they hold only until the page's Items change or
// the model goes away. A page number out of range gives an empty list. An empty control name takes
// all the items of the band, its own fill and frames included.
std::vector<const TDrawItem*> TPageModel::ItemsOf(int page, const std::string& band, const std::string& control) const {
    std::vector<const TDrawItem*> out;
    if (page < 1 || page > PageCount()) return out;
    for (const auto& it : Pages[static_cast<std::size_t>(page - 1)].Items)
        if (it.Band == band && (control.empty() || it.Control == control)) out.push_back(&it);
    return out;
}

// Gives the text as the page shows it (Text), also where Whole holds a longer value.
std::vector<std::string> TPageModel::Texts(int page) const {
    std::vector<std::string> out;
    if (page < 1 || page > PageCount()) return out;
    for (const auto& it : Pages[static_cast<std::size_t>(page - 1)].Items)
        if (it.Kind == TDrawKind::Text) out.push_back(it.Text);
    return out;
}

// ---------------------------------------------------------------------------
// File format (little endian): "RRPG", version u32, paper (2 doubles, landscape
// byte), title, page count u32, then per page an item count u32 and the items.
// Texts are a u32 length and the bytes.

namespace {

constexpr char kMagic[4] = {'R', 'R', 'P', 'G'};
// Version 2 adds each item's whole text; files of version 1 are read as they are.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kVersionSemInteiro = 1;
// Smallest encoded item: the fixed fields with empty texts.
constexpr std::size_t kMinItemBytes = 1 + 4 + 4 + 8 * 4 + 4 + (4 + 8 + 3 + 4) + 1 + 4 + 8 + 4 + 4 + 1;

// Numbers are split by shifts, lowest byte first, so the bytes do not depend on the machine:
// 0x01020304 is stored as 04 03 02 01.
class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void F64(double v) {
        // The double's bit pattern is copied unchanged, so a value comes back exactly.
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    void Str(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out_ += s;
    }
    std::string& Bytes() { return out_; }

private:
    std::string out_;
};

[[noreturn]] void Damaged() { throw EReportError("Arquivo de relatório inválido ou danificado"); }

// Reads from the caller's string by reference, so that string must outlive the reader. Every read
// passes through Need first; pos_ therefore stays within the bytes and the subtraction in Left
// cannot wrap around.
class Reader {
public:
    explicit Reader(const std::string& b) : b_(b) {}
    std::size_t Left() const { return b_.size() - pos_; }
    void Need(std::size_t n) const {
        if (n > Left()) Damaged();
    }
    std::uint8_t U8() {
        Need(1);
        return static_cast<std::uint8_t>(b_[pos_++]);
    }
    std::uint32_t U32() {
        Need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return v;
    }
    double F64() {
        Need(8);
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= static_cast<std::uint64_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
        pos_ += 8;
        double v;
        std::memcpy(&v, &u, 8);
        // Applies to every double of the file: NaN, infinity and sizes beyond ten million are
        // refused here, so the callers compare plain numbers.
        if (!std::isfinite(v) || std::fabs(v) > 1e7) Damaged();
        return v;
    }
    std::string Str() {
        const std::uint32_t n = U32();
        // The claimed length is checked before the copy, so a false one of 4 GB raises an error
        // instead of asking for the memory.
        Need(n);
        std::string s = b_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    bool Bool() {
        const auto v = U8();
        // A flag is written as 0 or 1; another value means the reading is out of step with the
        // data.
        if (v > 1) Damaged();
        return v == 1;
    }
    bool AtEnd() const { return pos_ == b_.size(); }

private:
    const std::string& b_;
    std::size_t pos_ = 0;
};

// The order must match ReadFont.
void WriteFont(Writer& w, const TFont& f) {
    w.Str(f.Name);
    w.F64(f.Size);
    w.U8(f.Bold);
    w.U8(f.Italic);
    w.U8(f.Underline);
    w.U32(f.Color);
}

TFont ReadFont(Reader& r) {
    TFont f;
    f.Name = r.Str();
    f.Size = r.F64();
    if (f.Size <= 0 || f.Size > 1000) Damaged();
    f.Bold = r.Bool();
    f.Italic = r.Bool();
    f.Underline = r.Bool();
    f.Color = r.U32();
    return f;
}

}  // namespace

// The order of these calls is the file format. A field added, dropped or moved needs a new version
// number and a branch on it in Deserialize, as Whole has.
std::string TPageModel::Serialize() const {
    Writer w;
    w.Bytes().append(kMagic, 4);
    w.U32(kVersion);
    w.F64(Paper.WidthMM);
    w.F64(Paper.LengthMM);
    w.U8(Paper.Landscape);
    w.Str(Title);
    w.U32(static_cast<std::uint32_t>(Pages.size()));
    for (const auto& p : Pages) {
        w.U32(static_cast<std::uint32_t>(p.Items.size()));
        for (const auto& it : p.Items) {
            w.U8(static_cast<std::uint8_t>(it.Kind));
            w.Str(it.Band);
            w.Str(it.Control);
            w.F64(it.X);
            w.F64(it.Y);
            w.F64(it.W);
            w.F64(it.H);
            w.Str(it.Text);
            w.Str(it.Whole);
            WriteFont(w, it.Font);
            w.U8(static_cast<std::uint8_t>(it.Alignment));
            w.U32(it.PenColor);
            w.F64(it.PenWidth);
            w.U32(it.BrushColor);
            w.Str(it.Picture);
            w.U8(it.Stretch);
        }
    }
    // Bytes returns a reference, so without the move the whole buffer would be copied.
    return std::move(w.Bytes());
}

TPageModel TPageModel::Deserialize(const std::string& bytes) {
    Reader r(bytes);
    r.Need(4);
    if (std::memcmp(bytes.data(), kMagic, 4) != 0) Damaged();
    // Steps over the four magic bytes compared above.
    for (int i = 0; i < 4; ++i) r.U8();
    const std::uint32_t versao = r.U32();
    if (versao != kVersion && versao != kVersionSemInteiro) Damaged();
    TPageModel m;
    m.Paper.WidthMM = r.F64();
    m.Paper.LengthMM = r.F64();
    if (m.Paper.WidthMM <= 0 || m.Paper.LengthMM <= 0 || m.Paper.WidthMM > 10000 || m.Paper.LengthMM > 10000) Damaged();
    m.Paper.Landscape = r.Bool();
    m.Title = r.Str();
    const std::uint32_t pages = r.U32();
    // Each page needs at least its item count: a claim beyond the bytes left is a lie.
    if (pages > r.Left() / 4) Damaged();
    for (std::uint32_t p = 0; p < pages; ++p) {
        TReportPage page;
        const std::uint32_t items = r.U32();
        // kMinItemBytes comes to 86, the size of a version 1 item with empty texts; a version 2
        // item has four bytes more, so the bound holds for both. With 860 bytes left, a count of
        // 10 passes and 11 is refused.
        if (items > r.Left() / kMinItemBytes) Damaged();
        for (std::uint32_t i = 0; i < items; ++i) {
            TDrawItem it;
            const auto kind = r.U8();
            // Image must stay the last drawing kind, or this limit has to follow the enumeration;
            // the same goes for Center below.
            if (kind > static_cast<std::uint8_t>(TDrawKind::Image)) Damaged();
            it.Kind = static_cast<TDrawKind>(kind);
            it.Band = r.Str();
            it.Control = r.Str();
            it.X = r.F64();
            it.Y = r.F64();
            it.W = r.F64();
            it.H = r.F64();
            it.Text = r.Str();
            // In a version 1 file Whole stays empty, which means that Text is already the full
            // value.
            if (versao >= kVersion) it.Whole = r.Str();
            it.Font = ReadFont(r);
            const auto al = r.U8();
            if (al > static_cast<std::uint8_t>(TAlignment::Center)) Damaged();
            it.Alignment = static_cast<TAlignment>(al);
            it.PenColor = r.U32();
            it.PenWidth = r.F64();
            if (it.PenWidth < 0 || it.PenWidth > 1000) Damaged();
            it.BrushColor = r.U32();
            it.Picture = r.Str();
            it.Stretch = r.Bool();
            page.Items.push_back(std::move(it));
        }
        m.Pages.push_back(std::move(page));
    }
    // Bytes after the last page count as damage too.
    if (!r.AtEnd()) Damaged();
    return m;
}

namespace {
// Largest page-model file read (a prepared report with pictures stays far below).
constexpr std::uintmax_t kMaxFileBytes = 512ull * 1024 * 1024;
}  // namespace

void TPageModel::SaveToFile(const std::string& fileName) const { WriteFileWhole(fileName, Serialize()); }

void WriteFileWhole(const std::string& fileName, const std::string& bytes) {
    namespace fs = std::filesystem;
    std::random_device rd;
    const fs::path target(fileName);
    // The temporary file stands in the target's own folder, since a rename cannot cross file
    // systems; the random suffix keeps two saves of one name apart.
    const fs::path tmp = target.parent_path() / (target.filename().string() + ".tmp" + std::to_string(rd()));
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw EReportError("Não foi possível gravar o arquivo " + fileName);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Brings buffered bytes out now, so that a full disk shows in the test below and not after
        // the rename. The enclosing block then closes the file before it is renamed.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            throw EReportError("Não foi possível gravar o arquivo " + fileName);
        }
    }
    std::error_code ec;
    // Takes the place of an existing target in one step; on failure the target is untouched and
    // the temporary file is removed.
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw EReportError("Não foi possível gravar o arquivo " + fileName);
    }
}

TPageModel TPageModel::LoadFromFile(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto size = fs::file_size(fileName, ec);
    if (ec) throw EReportError("Não foi possível abrir o arquivo " + fileName);
    // Tested on the file's size, before any of it is brought into memory.
    if (size > kMaxFileBytes) Damaged();
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EReportError("Não foi possível abrir o arquivo " + fileName);
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file arrives here as an empty string and fails at the first Need.
    return Deserialize(ss.str());
}

}  // namespace report
