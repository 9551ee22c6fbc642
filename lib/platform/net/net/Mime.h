#pragma once
// The internet-message text of an e-mail, built here so that what goes on the
// wire is known to the byte: headers, a multipart/mixed body whose first part
// is HTML in UTF-8 (quoted-printable) and whose other parts are attachments
// (base64). Lines end with CR LF.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

struct TMailAddress {
    std::string Name;     // display name, UTF-8; may be empty
    std::string Address;  // local@domain
};

// One address in the address-list notation: "user@host", "Name <user@host>"
// or "\"Last, First\" <user@host>". A malformed one raises
// rtl::EArgumentException "Endereço de e-mail inválido: <text>".
TMailAddress ParseAddress(std::string_view text);
// Addresses separated by commas (commas inside quotes or angle brackets do not
// separate); blank entries are skipped.
std::vector<TMailAddress> ParseAddressList(std::string_view text);
// Header form: "user@host", "Name <user@host>", "\"Last, First\" <user@host>",
// or an encoded word for a name outside printable ASCII.
std::string FormatAddress(const TMailAddress& address);

// Base64; with a line length, lines of that many characters joined by CR LF
// (no line break after the last).
std::string EncodeBase64(std::string_view data, std::size_t lineLength = 0);
// Quoted-printable of a text: its line breaks (CR LF, LF or CR) become CR LF
// hard breaks, lines are cut with soft breaks at 76 characters.
std::string EncodeQuotedPrintable(std::string_view text);
// A header text as it is when it is printable ASCII, otherwise UTF-8 base64
// encoded words (never splitting a character), joined by a folding "\r\n ".
std::string EncodeHeaderText(std::string_view text);

// "Thu, 14 Dec 2023 08:17:00 -0300": the instant in the machine's time zone.
std::string MailDate(std::time_t instant);
// A fresh random boundary that cannot occur in base64 or quoted-printable text.
std::string NewMimeBoundary();
// "<random@domain>" with the domain of the sender's address.
std::string NewMessageId(std::string_view senderAddress);

struct TMimeAttachment {
    std::string FileName;                                           // name shown to the reader (no folder)
    std::string ContentType;                                        // "application/pdf"...
    std::string Data;                                               // the file's bytes
    std::vector<std::pair<std::string, std::string>> ExtraHeaders;  // e.g. Content-ID
};

struct TMimeMessage {
    TMailAddress From;
    std::vector<TMailAddress> To;
    std::string Subject;    // UTF-8; line breaks become blanks
    std::string Date;       // header value, MailDate
    std::string MessageId;  // header value; omitted when empty
    std::string Boundary;
    std::string HtmlBody;  // UTF-8
    std::vector<TMimeAttachment> Attachments;
};

// The whole message text, ending with CR LF.
std::string BuildMime(const TMimeMessage& message);

}  // namespace net
