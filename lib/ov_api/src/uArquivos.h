#pragma once
// File size and file version information.
//
// Version information on this platform: an ELF file (program or shared library)
// carries its version in the package-metadata note (".note.package", owner "FDO",
// a JSON object), which the linker writes with
//   -Xlinker '--package-metadata={"type":"...","name":"...","version":"1.2.3.4"}'
// "version" gives the four numbers major.minor.release.build (missing ones are 0);
// the optional booleans "debug", "prerelease", "privatebuild" and "specialbuild"
// are the version flags. A file without that note has no version information; a
// note without a readable "version" is a resource without its fixed part.
#include <cstdint>
#include <string>

namespace core {

// The size in bytes of the first file matching the name (wildcards "*" and "?"
// allowed; a folder counts 0), -1 when none matches.
std::int64_t TamanhoArquivo(const std::string& fileName);

// The two 32-bit numbers of the file's version: major << 16 | minor and
// release << 16 | build; both 0 without version information. A name without a
// folder is looked for beside the program, in LD_LIBRARY_PATH, in the current
// folder and in the system's library folders.
void GetVersaoArquivoMSLS(const std::string& fileName, std::uint32_t& ms, std::uint32_t& ls);
// The four 16-bit numbers; 0, 0, 0, 0 without version information. Never raises.
void GetVersaoArquivo(const std::string& fileName, std::uint16_t& major, std::uint16_t& minor, std::uint16_t& release,
                      std::uint16_t& build);
// Format of `format` with major, minor, release and build, in that order.
std::string FormatarVersaoArquivo(const std::string& fileName, const std::string& format);
// "%d.%d.%d.%d".
std::string VersaoArquivo(const std::string& fileName);

// Reads the version flags. Without version information returns false and clears
// the four flags; a note without its version raises rtl::Exception
// "Can't read fixed file information".
bool GetFileVersionFlags(const std::string& fileName, bool& debug, bool& preRelease, bool& privateBuild,
                         bool& specialBuild);

}  // namespace core
