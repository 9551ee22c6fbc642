#pragma once
// Database version check and the one-time preparation of the database for
// stock kept per sector.
//
// The database keeps in TABPARAM (ver_major, ver_minor, ver_build) the version
// of the program it belongs to; a program of another version must not run on
// it. The program's version is the one its file carries (major, minor,
// release, build); the release takes no part in the comparison.
//
// The preparation (code 8 of CORRECOES_DB) gives each stock sector 1 to 10 a
// twin numbered 1000 higher whose stock starts as a copy of its source's, with
// an "Estoque Inicial" movement per copied row. It runs once per database: the
// marker row is taken first in the preparation's transaction, so a second
// station that starts at the same moment waits for the first and then finds
// the work done.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rtl/Exceptions.h"

namespace brevanto {

class TConnection;
class IConnectionSession;

// The database's version differs from the program's.
class EDatabaseWrongVersion : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EDatabaseWrongVersion"; }
};

struct TVersaoPrograma {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
};

// The program file's full name (this process's executable).
std::string ArquivoPrograma();
// The version this build was made as (the project's version).
TVersaoPrograma VersaoCompilacao();
// The program's version: the one set by DefinirVersaoPrograma, else the program
// file's, else (a file that carries none) the build's.
TVersaoPrograma VersaoPrograma();
// "%d.%d.%d.%d" of VersaoPrograma().
std::string VersaoProgramaTexto();
// Fixes the program's version (tests, tools); nullopt returns to the file's.
void DefinirVersaoPrograma(std::optional<TVersaoPrograma> versao);

class TBVDatabaseManager {
public:
    using TProgressoEvent = std::function<void(TBVDatabaseManager& sender, const std::string& texto)>;

    // Keeps the connection (not owned) and takes a session of it with the
    // default parameters.
    explicit TBVDatabaseManager(TConnection& conexao);
    ~TBVDatabaseManager();
    TBVDatabaseManager(const TBVDatabaseManager&) = delete;
    TBVDatabaseManager& operator=(const TBVDatabaseManager&) = delete;

    // Returns when the versions are acceptable: strict (false) when major,
    // minor and build are equal; permissive (true) when the database's version
    // is not lower than the program's (a WARN line is logged then). Otherwise
    // raises EDatabaseWrongVersion with the message that says which.
    void VerificarVersao(bool permiteDiferente);
    // The one-time per-sector preparation; on any error its transaction is
    // rolled back and the error goes on.
    void PrepararControlePorSetor();
    // The first row's ver_major, ver_minor, 0 and ver_build, read in the
    // session's transaction (committed also when the read fails).
    void LerVersaoBanco(int& major, int& minor, int& release, int& build);
    // Calls OnProgresso with the text when it is set.
    void Progresso(const std::string& texto);

    TProgressoEvent OnProgresso;

private:
    TConnection& conexao_;
    std::shared_ptr<IConnectionSession> sessao_;
};

}  // namespace brevanto
