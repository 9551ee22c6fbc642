#pragma once
// The Brazilian federative units: their two-letter codes, names, regions and
// IBGE numbers.
#include <string>
#include <vector>

namespace core {

// One Brazilian state.
struct TUFRec {
    std::string Regiao;  // "N", "NE", "CO", "SE", "S"
    std::string Sigla;   // two capital letters
    std::string Nome;    // upper case, UTF-8
    int CodigoIBGE = 0;
};

class TUFs {
public:
    TUFs() = delete;

    // The 27 codes in table order joined by ",": "AC,AL,AP,...,TO".
    static std::string GetSiglas();
    // The 27 states, in the order AC, AL, AP, AM, BA, ... SE, TO.
    static const std::vector<TUFRec>& GetUFs();
    // Copies the first state with that IBGE number into `uf`; leaves `uf`
    // untouched and returns false when there is none.
    static bool GetUFPorCodigo(int codigoIBGE, TUFRec& uf);
    // 99 for "EX" (abroad), the IBGE number of the state whose code equals
    // `sigla` exactly (case counts), -1 otherwise.
    static int GetCodigoUF(const std::string& sigla);
};

// The two-digit IBGE code of a state as text ("CE" -> "23"); the authoriser
// codes "VC", "VN", "AN", "CN" give "91" and "VR" gives "43". Comparison is
// exact (upper case); any other text gives the empty text. Never fails.
std::string SiglaUFParaCodigo(const std::string& sigla);

}  // namespace core
