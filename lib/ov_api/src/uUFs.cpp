/*
 * Holds the table of Brazilian states and answers lookups by IBGE number or two-letter code. The
 * lookups scan the one table that GetUFs returns, so a change to a row reaches them all. Codes
 * that are not states are handled by fixed tests ahead of the scan.
 */
#include "uUFs.h"

namespace core {

const std::vector<TUFRec>& TUFs::GetUFs() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Row order is visible to callers through GetSiglas.
    static const std::vector<TUFRec> ufs = {
        {"N", "AC", "ACRE", 12},
        {"NE", "AL", "ALAGOAS", 27},
        {"N", "AP", "AMAPÁ", 16},
        {"N", "AM", "AMAZONAS", 13},
        {"NE", "BA", "BAHIA", 29},
        {"NE", "CE", "CEARÁ", 23},
        {"CO", "DF", "DISTRITO FEDERAL", 53},
        {"SE", "ES", "ESPÍRITO SANTO", 32},
        {"CO", "GO", "GOIÁS", 52},
        {"NE", "MA", "MARANHÃO", 21},
        {"CO", "MT", "MATO GROSSO", 51},
        {"CO", "MS", "MATO GROSSO DO SUL", 50},
        {"SE", "MG", "MINAS GERAIS", 31},
        {"N", "PA", "PARÁ", 15},
        {"NE", "PB", "PARAÍBA", 25},
        {"S", "PR", "PARANÁ", 41},
        {"NE", "PE", "PERNAMBUCO", 26},
        {"NE", "PI", "PIAUÍ", 22},
        {"SE", "RJ", "RIO DE JANEIRO", 33},
        {"NE", "RN", "RIO GRANDE DO NORTE", 24},
        {"S", "RS", "RIO GRANDE DO SUL", 43},
        {"N", "RO", "RONDÔNIA", 11},
        {"N", "RR", "RORAIMA", 14},
        {"S", "SC", "SANTA CATARINA", 42},
        {"SE", "SP", "SÃO PAULO", 35},
        {"NE", "SE", "SERGIPE", 28},
        {"N", "TO", "TOCANTINS", 17},
    };
    return ufs;
}

std::string TUFs::GetSiglas() {
    std::string siglas;
    for (const auto& uf : GetUFs()) {
        if (!siglas.empty()) siglas += ',';
        siglas += uf.Sigla;
    }
    return siglas;
}

bool TUFs::GetUFPorCodigo(int codigoIBGE, TUFRec& uf) {
    // Only table rows are found: 99, which GetCodigoUF gives for "EX", returns false here.
    for (const auto& rec : GetUFs()) {
        if (rec.CodigoIBGE == codigoIBGE) {
            uf = rec;
            return true;
        }
    }
    return false;
}

int TUFs::GetCodigoUF(const std::string& sigla) {
    if (sigla == "EX") return 99;
    for (const auto& rec : GetUFs())
        if (rec.Sigla == sigla) return rec.CodigoIBGE;
    return -1;
}

std::string SiglaUFParaCodigo(const std::string& sigla) {
    // These codes have no table row, so they are tested first. "EX" is not among them and gives
    // the empty text.
    if (sigla == "VC" || sigla == "VN" || sigla == "AN" || sigla == "CN") return "91";
    if (sigla == "VR") return "43";
    for (const auto& rec : TUFs::GetUFs())
        if (rec.Sigla == sigla) return std::to_string(rec.CodigoIBGE);
    return std::string();
}

}  // namespace core
