#pragma once
// TTemaSistema: reads the visual theme number (TABPARAM.TEMA_SISTEMA; 1 is the
// auto-parts splash, anything else, Null or no row, 0) before the start-up
// sequence connects. It opens a connection of its own with the station's
// database login (the "Data Location" settings, never a built-in login) and a
// read-committed transaction, and closes both before returning.
//
// An error is handed to the failure handler (the main routine logs it, shows it
// and asks the application to end) and the result is 0.
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace roderad {

class TTemaSistema {
public:
    // The database "server:path" and its connection parameters.
    TTemaSistema(std::string banco, std::vector<std::string> parametros,
                 std::function<void(const std::exception&)> aoFalhar = {});
    // The station's database: ServidorBancoDados + CaminhoBancoDados and the
    // login of the station settings (LocalConfig).
    static TTemaSistema DaEstacao(std::function<void(const std::exception&)> aoFalhar);

    int ObterTema();

private:
    std::string banco_;
    std::vector<std::string> parametros_;
    std::function<void(const std::exception&)> aoFalhar_;
};

}  // namespace roderad
