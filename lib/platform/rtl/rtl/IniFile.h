#pragma once
// Ini files with the original's rules: sections and keys matched without regard
// to case; every read goes to the file and every write is written to it at once;
// other keys and comments are kept; integers accept "0x" hexadecimal; booleans
// are written "1"/"0" and read as non-zero; floats use ","; a malformed number
// gives the default. A file that cannot be read or written raises
// EIniFileException naming the file (a missing file reads as empty).
#include <string>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/StringList.h"

namespace rtl {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    void WriteInteger(const std::string& section, const std::string& key, int value);
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    void WriteBool(const std::string& section, const std::string& key, bool value);
    double ReadFloat(const std::string& section, const std::string& key, double def) const;
    void WriteFloat(const std::string& section, const std::string& key, double value);
    TDateTime ReadDateTime(const std::string& section, const std::string& key, TDateTime def) const;
    void WriteDateTime(const std::string& section, const std::string& key, TDateTime value);
    TDateTime ReadDate(const std::string& section, const std::string& key, TDateTime def) const;
    void WriteDate(const std::string& section, const std::string& key, TDateTime value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // Key names of a section, in file order.
    void ReadSection(const std::string& section, TStringList& keys) const;
    void ReadSections(TStringList& sections) const;
    // "key=value" lines of a section.
    void ReadSectionValues(const std::string& section, TStringList& values) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);
    void UpdateFile() {}

private:
    std::string fileName_;
};

}  // namespace rtl
