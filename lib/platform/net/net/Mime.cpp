/*
 * Reads and writes the text forms of e-mail: address lists, encoded headers, body encodings, and
 * the whole multipart message. ParseAddressList cuts its text at commas and leaves each entry to
 * ParseAddress, which validates it. BuildMime goes the other way, joining the addresses, subject,
 * HTML body and attachments through the encoders into one string with CRLF line ends. The
 * functions share no changing state; the random boundary and message id are made separately and
 * handed to BuildMime in the message, so equal input gives equal output.
 */
#include "net/Mime.h"

#include <openssl/rand.h>

#include <cstdio>
#include <stdexcept>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace net {
namespace {

const char kCrLf[] = "\r\n";

std::string TrimMime(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

[[noreturn]] void BadAddress(std::string_view text) {
    throw rtl::EArgumentException(rtl::Format("Endereço de e-mail inválido: %s", std::string(text)));
}

// Accepts one "@" with text on both sides, in printable ASCII without spaces or the characters
// that have a meaning in an address header. Line breaks are thus refused too, so an accepted
// address cannot split a header.
bool ValidAddress(std::string_view a) {
    auto at = a.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == a.size() || a.find('@', at + 1) != std::string_view::npos)
        return false;
    for (unsigned char c : a) {
        if (c <= 0x20 || c >= 0x7F) return false;
        if (std::string_view("<>(),;:\"[]\\").find(static_cast<char>(c)) != std::string_view::npos) return false;
    }
    return true;
}

bool NeedsEncoding(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x7F || (c < 0x20 && c != '\t')) return true;
    // Plain text holding "=?" is encoded as well, or a mail reader could take it for the start of
    // an encoded word.
    return text.find("=?") != std::string_view::npos;
}

// Length of the UTF-8 sequence that starts with this byte (1 for stray bytes).
size_t SequenceLength(unsigned char c) {
    // UTF-8 lead bytes: F0 to F7 start four bytes, E0 to EF three, C0 to DF two. ASCII,
    // continuation bytes and F8 upward count as one.
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// Encoded words of at most 45 bytes of text each (75 characters with the
// "=?UTF-8?B?" frame), cut between characters.
std::vector<std::string> EncodedWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size()) {
            size_t len = SequenceLength(static_cast<unsigned char>(text[end]));
            // A sequence cut short by the end of the text is taken as it is, so the index never
            // passes the end.
            if (end + len > text.size()) len = text.size() - end;
            // With 44 bytes taken, a two-byte character would make 46, so the word closes at 44.
            // The test end > i guarantees that each word takes something and the outer loop
            // advances.
            if (end + len - i > 45 && end > i) break;
            end += len;
        }
        // 45 bytes become 60 Base64 characters, since every 3 bytes give 4.
        words.push_back("=?UTF-8?B?" + EncodeBase64(text.substr(i, end - i)) + "?=");
        i = end;
    }
    return words;
}

// A phrase such as Sales, North must be quoted, or its comma would read as the end of an address.
// Quotes and backslashes inside get a backslash, which ParseAddress removes again.
std::string QuoteIfNeeded(std::string_view phrase) {
    bool special = false;
    for (char c : phrase)
        if (std::string_view("()<>[]:;@\\,.\"").find(c) != std::string_view::npos) special = true;
    if (!special) return std::string(phrase);
    std::string q = "\"";
    for (char c : phrase) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    q += '"';
    return q;
}

// Unlike QuoteIfNeeded it quotes in every case. Control characters other than tab take the encoded
// branch, so a file name with a line break cannot break the header.
std::string QuotedParam(std::string_view value) {
    if (NeedsEncoding(value)) {
        std::string joined;
        for (const auto& w : EncodedWords(value)) joined += w;
        return "\"" + joined + "\"";
    }
    std::string q = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// Gives two digits per byte, so 16 bytes make 32 characters. A failing generator raises instead of
// letting a predictable value through.
std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("RAND_bytes failed");
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

}  // namespace

// Takes "Name <address>" or a bare address; both forms pass the same check at the end.
TMailAddress ParseAddress(std::string_view text) {
    std::string t = TrimMime(text);
    TMailAddress a;
    auto lt = t.rfind('<');
    if (lt != std::string::npos) {
        auto gt = t.find('>', lt);
        // Anything but blanks after the ">" makes the entry invalid.
        if (gt == std::string::npos || TrimMime(std::string_view(t).substr(gt + 1)) != "") BadAddress(text);
        a.Address = TrimMime(std::string_view(t).substr(lt + 1, gt - lt - 1));
        std::string name = TrimMime(std::string_view(t).substr(0, lt));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            std::string unq;
            for (size_t i = 1; i + 1 < name.size(); ++i) {
                // An escaped character loses its backslash. The bound leaves out the closing
                // quote, so a lone backslash just before it is kept as text.
                if (name[i] == '\\' && i + 2 < name.size()) ++i;
                unq += name[i];
            }
            name = unq;
        }
        // Breaks at the ends were trimmed already; one inside the name is refused.
        if (name.find_first_of("\r\n") != std::string::npos) BadAddress(text);
        a.Name = name;
    } else {
        a.Address = t;
    }
    if (!ValidAddress(a.Address)) BadAddress(text);
    return a;
}

std::vector<TMailAddress> ParseAddressList(std::string_view text) {
    std::vector<TMailAddress> list;
    std::string current;
    bool quoted = false, angle = false;
    auto flush = [&] {
        if (!TrimMime(current).empty()) list.push_back(ParseAddress(current));
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // The backslash and the character after it are copied together, so an escaped quote
            // does not end the quoted part. Quotes and escapes stay in the entry because
            // ParseAddress still needs them.
            if (c == '\\' && i + 1 < text.size()) {
                current += c;
                c = text[++i];
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '<') {
            angle = true;
        } else if (c == '>') {
            angle = false;
        } else if (c == ',' && !angle) {
            flush();
            continue;
        }
        current += c;
    }
    // An open quote or "<" would have swallowed the commas after it, so the text is refused rather
    // than read as one long entry.
    if (quoted || angle) BadAddress(text);
    flush();
    return list;
}

std::string FormatAddress(const TMailAddress& address) {
    if (address.Name.empty()) return address.Address;
    std::string name;
    if (NeedsEncoding(address.Name)) {
        // Mail readers drop the space between neighbouring encoded words, so a name cut in two is
        // shown whole.
        for (const auto& w : EncodedWords(address.Name)) name += (name.empty() ? "" : " ") + w;
    } else {
        name = QuoteIfNeeded(address.Name);
    }
    return name + " <" + address.Address + ">";
}

std::string EncodeBase64(std::string_view data, std::size_t lineLength) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain;
    // Each group of up to 3 bytes gives 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    plain.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8) |
                     static_cast<unsigned char>(data[i + 2]);
        plain += table[(v >> 18) & 63];
        plain += table[(v >> 12) & 63];
        plain += table[(v >> 6) & 63];
        plain += table[v & 63];
    }
    // One or two bytes are left. The missing bits are zero and "=" fills the group: "M" gives
    // "TQ==" and "Ma" gives "TWE=".
    if (i < data.size()) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
        plain += table[(v >> 18) & 63];
        plain += table[(v >> 12) & 63];
        plain += i + 1 < data.size() ? table[(v >> 6) & 63] : '=';
        plain += '=';
    }
    if (lineLength == 0 || plain.size() <= lineLength) return plain;
    std::string out;
    // Breaks go between lines only; the caller adds the one after the last.
    for (size_t p = 0; p < plain.size(); p += lineLength) {
        if (p) out += kCrLf;
        out.append(plain, p, lineLength);
    }
    return out;
}

std::string EncodeQuotedPrintable(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Split into lines on any line break.
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CRLF counts as one break, while a lone CR or LF is also one.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // The rest after the last break is a line even when empty, so "a\n" keeps its break and comes
    // out as "a\r\n".
    lines.push_back(text.substr(start));
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l) out += kCrLf;
        std::string_view line = lines[l];
        size_t column = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            const bool last = i + 1 == line.size();
            std::string token;
            // A blank at the end of a line is written as =20 or =09, because mail servers may
            // strip trailing blanks. "=" itself becomes =3D, or it would read as an escape.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
                token.assign(1, static_cast<char>(c));
            } else {
                token = {'=', hex[c >> 4], hex[c & 15]};
            }
            // A soft break leaves room for its "=" within 76 characters; the
            // line's last token may use the 76th column itself.
            const size_t limit = last ? 76 : 75;
            // At column 74 a three-character token in mid-line would reach 77, so "=" and a break
            // come first. Tokens are never split.
            if (column + token.size() > limit) {
                out += "=";
                out += kCrLf;
                column = 0;
            }
            out += token;
            column += token.size();
        }
    }
    return out;
}

std::string EncodeHeaderText(std::string_view text) {
    if (!NeedsEncoding(text)) return std::string(text);
    std::string out;
    for (const auto& w : EncodedWords(text)) {
        // The break followed by a space folds the header; readers drop that whitespace between
        // encoded words.
        if (!out.empty()) out += "\r\n ";
        out += w;
    }
    return out;
}

std::string MailDate(std::time_t instant) {
    // Mail dates use English names whatever the program's locale, so the names come from these
    // tables.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&instant, &tm);
    // tm_gmtoff is in seconds east of UTC: -10800 gives -180 minutes, written "-0300". The sign is
    // taken off before the division so that hours and minutes both print as positive numbers.
    long offset = tm.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, offset / 60,
                  offset % 60);
    return buf;
}

// "=_" cannot occur in either body encoding: quoted-printable follows "=" with hex digits or a
// break, and Base64 has no "_". No encoded part can therefore contain the boundary.
std::string NewMimeBoundary() { return "=_Part_" + RandomHex(16); }

// The part after the last "@" becomes the id's domain; a sender without one gets "localhost".
std::string NewMessageId(std::string_view senderAddress) {
    auto at = senderAddress.rfind('@');
    std::string domain =
        at == std::string_view::npos ? std::string("localhost") : std::string(senderAddress.substr(at + 1));
    if (domain.empty()) domain = "localhost";
    return "<" + RandomHex(16) + "@" + domain + ">";
}

// Date, MessageId, Boundary and the attachments' types and extra headers go in as given, so the
// caller supplies them in final form. The result ends with CRLF after the closing boundary.
std::string BuildMime(const TMimeMessage& m) {
    // Breaks become spaces before encoding, so a subject of several lines stays one header.
    std::string subject = m.Subject;
    for (char& c : subject)
        if (c == '\r' || c == '\n') c = ' ';

    std::string to;
    size_t column = 4;  // "To: "
    for (size_t i = 0; i < m.To.size(); ++i) {
        std::string a = FormatAddress(m.To[i]);
        if (i) {
            // Recipients move to a new line when the separator and the next address would pass
            // column 76. At column 60 an address of 20 gives 82, so it is folded; the count
            // restarts at 1 for the leading space. An address is not cut, even when longer than a
            // line.
            if (column + 2 + a.size() > 76) {
                to += ",\r\n ";
                column = 1;
            } else {
                to += ", ";
                column += 2;
            }
        }
        to += a;
        column += a.size();
    }

    std::string out;
    out += "From: " + FormatAddress(m.From) + kCrLf;
    out += "To: " + to + kCrLf;
    out += "Subject: " + EncodeHeaderText(subject) + kCrLf;
    out += "Date: " + m.Date + kCrLf;
    if (!m.MessageId.empty()) out += "Message-ID: " + m.MessageId + kCrLf;
    out += std::string("MIME-Version: 1.0") + kCrLf;
    out += "Content-Type: multipart/mixed; boundary=\"" + m.Boundary + "\"" + kCrLf;
    // The empty line ends the headers; without it the first boundary would be read as one of them.
    out += kCrLf;

    out += "--" + m.Boundary + kCrLf;
    out += std::string("Content-Type: text/html; charset=utf-8") + kCrLf;
    out += std::string("Content-Transfer-Encoding: quoted-printable") + kCrLf;
    out += kCrLf;
    // The CRLF before a boundary belongs to the boundary by the MIME rules, so it adds no line to
    // the body.
    out += EncodeQuotedPrintable(m.HtmlBody) + kCrLf;

    for (const auto& a : m.Attachments) {
        const std::string name = QuotedParam(a.FileName);
        out += "--" + m.Boundary + kCrLf;
        out += "Content-Type: " + a.ContentType + "; name=" + name + kCrLf;
        out += std::string("Content-Transfer-Encoding: base64") + kCrLf;
        out += "Content-Disposition: attachment; filename=" + name + kCrLf;
        for (const auto& h : a.ExtraHeaders) out += h.first + ": " + h.second + kCrLf;
        out += kCrLf;
        out += EncodeBase64(a.Data, 76) + kCrLf;
    }
    // The two extra hyphens mark the end of the last part.
    out += "--" + m.Boundary + "--" + kCrLf;
    return out;
}

}  // namespace net
