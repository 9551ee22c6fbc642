#pragma once
// Text helpers of the original run time over UTF-8 text. Positions are 1-based
// byte positions where the original worked on positions (Pos, Copy); use the
// Utf8* helpers of CodePage.h where characters are counted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

std::string Trim(std::string_view s);  // blanks and control characters (<= ' ')
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);  // ASCII letters only
std::string LowerCase(std::string_view s);
int CompareStr(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // ASCII case-insensitive
bool SameText(std::string_view a, std::string_view b);
bool SameStr(std::string_view a, std::string_view b);

enum ReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags = rfReplaceAll);
// 1-based position of sub in s, 0 when absent.
std::size_t Pos(std::string_view sub, std::string_view s, std::size_t offset1 = 1);
// 1-based Copy; out-of-range index or count is clipped, never read past the end.
std::string Copy(std::string_view s, std::size_t index1, std::size_t count);
std::string LeftStr(std::string_view s, std::size_t count);
std::string RightStr(std::string_view s, std::size_t count);
bool StartsStr(std::string_view sub, std::string_view s);
bool EndsStr(std::string_view sub, std::string_view s);
bool StartsText(std::string_view sub, std::string_view s);
bool EndsText(std::string_view sub, std::string_view s);
bool ContainsStr(std::string_view s, std::string_view sub);
bool ContainsText(std::string_view s, std::string_view sub);
// 'it''s' quoting with the given quote character.
std::string QuotedStr(std::string_view s, char quote = '\'');
std::string AnsiDequotedStr(std::string_view s, char quote = '\'');
std::string DupeString(std::string_view s, std::size_t count);
std::string ReverseString(std::string_view s);  // by character
// Splits on any of the separator characters; empty items kept.
std::vector<std::string> SplitString(std::string_view s, std::string_view separators);
std::string JoinStrings(const std::vector<std::string>& items, std::string_view separator);
// Keeps only the characters '0'..'9'.
std::string OnlyDigits(std::string_view s);
bool IsDigits(std::string_view s);  // non-empty and all '0'..'9'
// Every byte below 0x80 (true for an empty text).
bool IsAscii(std::string_view s);
// Line breaks "\r\n", "\n", "\r" adjusted to `lineBreak`.
std::string AdjustLineBreaks(std::string_view s, std::string_view lineBreak = "\r\n");

// Files and paths ("/" separators on this platform; "\\" is accepted on input).
std::string ExtractFilePath(std::string_view fileName);  // with the trailing separator
std::string ExtractFileDir(std::string_view fileName);   // without it
std::string ExtractFileName(std::string_view fileName);
std::string ExtractFileExt(std::string_view fileName);  // with the dot
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dir);
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& fileName);
std::int64_t FileSizeOf(const std::string& fileName);    // -1 when missing
std::string ReadFileBytes(const std::string& fileName);  // raises EInOutError naming the file
void WriteFileBytes(const std::string& fileName, std::string_view bytes);
std::string GetTempDirectory();  // with trailing separator
// The running program's full file name; tests may set it (settings and logger
// files live beside the program).
std::string ProgramFileName();
void SetProgramFileName(const std::string& fileName);
std::string ComputerName();
std::string UserName();
std::uint32_t CurrentProcessId();

}  // namespace rtl
