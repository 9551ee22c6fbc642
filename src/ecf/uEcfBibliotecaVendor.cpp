// The vendor-library drivers' shared base: the process-wide binding, the item
// sale's sequence and the texts the three drivers build alike.
#include "uEcfBibliotecaVendor.h"

#include <cstring>
#include <utility>

#include "devices/SharedLibrary.h"
#include "ov_api/uMoney.h"
#include "rtl/CodePage.h"
#include "uEcfTextos.h"

namespace ecf {

// The binding's list keeps the library loaded, so the addresses stored in funcoes and the returned
// reference hold as long as the binding does. A name the library lacks raises after the library
// has already been added to the list, which does no lasting harm when a fresh binding from
// Vincular is being filled, because that one is dropped whole.
devices::TBibliotecaCompartilhada& TVinculoVendor::Carregar(const char* arquivo, const char* const* nomes,
                                                            std::size_t quantidade) {
    bibliotecas.push_back(devices::TBibliotecaCompartilhada::Carregar(arquivo));
    VincularFuncoes(*bibliotecas.back(), nomes, quantidade);
    return *bibliotecas.back();
}

void TVinculoVendor::VincularFuncoes(const devices::TBibliotecaCompartilhada& biblioteca, const char* const* nomes,
                                     std::size_t quantidade) {
    for (std::size_t i = 0; i < quantidade; ++i) {
        void* f = biblioteca.Funcao(nomes[i]);
        // Checked before it is stored, so a null address never enters funcoes from here.
        TCustomECF::VerificarFuncao(f, nomes[i]);
        // The map serves all libraries of the vendor together: a name bound again from a later
        // library replaces the earlier address.
        funcoes[nomes[i]] = f;
    }
}

TEcfBibliotecaVendor::TEcfBibliotecaVendor(std::shared_ptr<core::IConfiguration> configuracao,
                                           std::shared_ptr<core::ILogger> logger, TVinculoVendor& vinculo)
    : TCustomECF(std::move(configuracao), std::move(logger)), vinculo_(vinculo) {}

TEcfBibliotecaVendor::~TEcfBibliotecaVendor() {
    // An object whose Vincular raised was never counted, so it must not lower the count of the
    // others.
    if (!vinculado_) return;
    vinculado_ = false;
    if (--vinculo_.instancias > 0) return;
    // With two objects the count goes 2 to 1 and stays bound, then 1 to 0 and comes here.
    // Assigning an empty binding clears the function addresses and the slots at hand along with
    // the libraries, so no address is left pointing into a released library and the next object
    // binds afresh.
    vinculo_ = TVinculoVendor{};
}

void TEcfBibliotecaVendor::DoVenderItem(const std::string& Codigo, const std::string& Descricao,
                                        std::uint8_t TipoAliquota, int PosicaoAliquota, double Quantidade,
                                        const std::string& Unidade, Currency ValorUnitario, std::uint8_t TipoDesconto,
                                        Currency Desconto, bool TresCasasDecimais) {
    // The price comes first, so one out of range raises before the library is called.
    VerificarFaixaValorUnitario(ValorUnitario);
    VenderItemVendor(Codigo, Descricao, CodigoAliquota(TipoAliquota, TextoDoisDigitos(PosicaoAliquota)), Quantidade,
                     Unidade, ValorUnitario, TipoDesconto, Desconto, TresCasasDecimais);
}

void TEcfBibliotecaVendor::DoVenderItemAliquota(const std::string& Codigo, const std::string& Descricao,
                                                std::uint8_t TipoAliquota, const std::string& Aliquota,
                                                double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                                                std::uint8_t TipoDesconto, Currency Desconto, bool TresCasasDecimais) {
    VerificarFaixaValorUnitario(ValorUnitario);
    // The rate arrives here as text already and reaches CodigoAliquota as it is; DoVenderItem has
    // to make that text from a position.
    VenderItemVendor(Codigo, Descricao, CodigoAliquota(TipoAliquota, Aliquota), Quantidade, Unidade, ValorUnitario,
                     TipoDesconto, Desconto, TresCasasDecimais);
}

// ---- texts

std::string TextoVendor(const std::string& utf8) { return ParaCp1252(utf8); }

std::string TextoLido(const std::vector<char>& buf) { return TextoLido(buf.data(), buf.size()); }

std::string TextoLido(const char* buf, std::size_t tamanho) {
    // The search for the zero byte stops at tamanho, so a buffer the library filled to its end is
    // not read beyond it.
    return rtl::Cp1252ToUtf8(std::string(buf, strnlen(buf, tamanho)));
}

// The extra byte holds the ending zero: for n = 4 and a blank the buffer has 5 bytes, and an
// answer of exactly 4 characters still ends properly.
std::vector<char> BufferResposta(std::size_t n, char c) {
    std::vector<char> b(n + 1, c);
    b[n] = 0;
    return b;
}

std::string TextoValor2(Currency v) { return TextoValor(v); }
std::string TextoTruncado(Currency v) { return TextoDecimal(core::TruncateTo(-2, v.ToLongDouble()), 2); }

// Digits "12345678" with the mask "00.000-000" give "12.345-678"; with only "123" they give
// "12.3", two blanks, "-" and three blanks. Digits beyond the mask's places are dropped.
std::string AplicarMascara(const std::string& digitos, const std::string& mascara) {
    std::string out;
    std::size_t k = 0;
    for (char m : mascara) {
        if (m == '0' || m == '9') {
            out += k < digitos.size() ? digitos[k] : ' ';
            ++k;
        } else {
            out += m;
        }
    }
    return out;
}

std::string TrechoTexto(const std::string& s, std::size_t pos1, std::size_t n) {
    // Position 0 is refused before the subtraction, which would wrap around in an unsigned type.
    // From "ABCDE", position 4 and length 5 give "DE", and position 6 gives an empty text.
    return pos1 >= 1 && pos1 - 1 < s.size() ? s.substr(pos1 - 1, n) : std::string();
}

// Returns a reference into the list itself, valid only while the list lives and is not changed.
const std::string& ItemLista(const std::vector<std::string>& itens, std::size_t i) {
    if (i >= itens.size()) throw rtl::Exception(rtl::Format("List index out of bounds (%d)", static_cast<int>(i)));
    return itens[i];
}

void VerificarFaixaValorUnitario(Currency valor) {
    double v = valor.ToDouble();
    // The margin of 0.0001 belongs to the refused side at both ends: 0 and 100000 raise, 0.01 and
    // 99999.99 pass.
    if (v <= 0.0001 || v >= 100000.0 - 0.0001)
        throw core::EArgumentoInvalido("Valor unitário fora da faixa 0,01 .. 99.999,99");
}

std::string CodigoAliquota(std::uint8_t tipo, const std::string& taxada) {
    switch (tipo) {
        case 0:
            return taxada;
        case 1:
            return "NN";
        case 2:
            return "II";
        case 3:
            return "FF";
        case 4:
            // A service carries its rate after the letter: "05" becomes "S05".
            return "S" + taxada;
        default:
            // An unknown kind does not raise; it gives an empty code, which goes on to the sale
            // call.
            return std::string();
    }
}

}  // namespace ecf
