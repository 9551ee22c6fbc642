#pragma once
// The base of the drivers that reach the printer only through the vendor's
// shared libraries (Bematech, Daruma, Elgin), and what they share around them.
//
// The libraries are bound once per process and vendor, by function name: the
// first driver object of a vendor binds them (its driver fills a fresh
// binding, kept only when every step succeeded: a failed construction leaves
// nothing bound that it bound itself), each further object only counts in it,
// and the last one to go releases them. A driver calls a bound function by
// its full name, or through the slot in which the binding keeps at hand a
// function it calls on every command. The answer texts and argument pieces
// the three drivers build alike live here too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "uCustomEcf.h"

namespace devices {
class TBibliotecaCompartilhada;
}

namespace ecf {

// The binding of one vendor's libraries, shared by its driver objects.
struct TVinculoVendor {
    // How many driver objects share the binding now.
    int instancias = 0;
    std::vector<std::shared_ptr<devices::TBibliotecaCompartilhada>> bibliotecas;
    // Keyed by the names' texts (the drivers' lists live as long as the program).
    std::unordered_map<std::string_view, void*> funcoes;
    // The functions kept at hand, numbered by the driver.
    std::array<void*, 16> aMao{};

    // Loads `arquivo` (logical name) into the binding and binds each of the
    // `quantidade` names of `nomes` from it (VincularFuncoes).
    devices::TBibliotecaCompartilhada& Carregar(const char* arquivo, const char* const* nomes, std::size_t quantidade);
    template <std::size_t N>
    devices::TBibliotecaCompartilhada& Carregar(const char* arquivo, const char* const (&nomes)[N]) {
        return Carregar(arquivo, nomes, N);
    }
    // Binds each name from the library; a name it lacks raises "Impossivel
    // carregar função %s".
    void VincularFuncoes(const devices::TBibliotecaCompartilhada& biblioteca, const char* const* nomes,
                         std::size_t quantidade);
    // The bound function `nome`, null when there is none.
    void* Funcao(std::string_view nome) const {
        auto it = funcoes.find(nome);
        return it == funcoes.end() ? nullptr : it->second;
    }
};

class TEcfBibliotecaVendor : public TCustomECF {
protected:
    // `vinculo` is the vendor's process-wide binding; the driver's constructor
    // binds it with Vincular.
    TEcfBibliotecaVendor(std::shared_ptr<core::IConfiguration> configuracao, std::shared_ptr<core::ILogger> logger,
                         TVinculoVendor& vinculo);
    // Lets the binding go (the last object releases the libraries).
    ~TEcfBibliotecaVendor() override;

    // Counts this object in the binding; the first one has `vincular` fill a
    // fresh binding, which replaces the vendor's only when it returned.
    template <class F>
    void Vincular(F vincular) {
        if (vinculo_.instancias > 0) {
            ++vinculo_.instancias;
            vinculado_ = true;
            return;
        }
        TVinculoVendor novo;
        vincular(novo);
        novo.instancias = 1;
        vinculo_ = std::move(novo);
        vinculado_ = true;
    }

    // Calls the bound function `nome` with the C signature its arguments give.
    template <class... A>
    int Chamar(const char* nome, A... args) const {
        void* f = vinculo_.Funcao(nome);
        if (!f) throw rtl::Exception(rtl::Format("Impossivel carregar função %s", std::string(nome)));
        return reinterpret_cast<int (*)(A...)>(f)(args...);
    }
    // The same through the function kept at hand in slot `i` (by name while unbound).
    template <class... A>
    int ChamarAMao(std::size_t i, const char* nome, A... args) const {
        if (void* f = vinculo_.aMao[i]) return reinterpret_cast<int (*)(A...)>(f)(args...);
        return Chamar(nome, args...);
    }
    const TVinculoVendor& Vinculo() const { return vinculo_; }

    // An item sold: the unit price checked, the tax code made from its kind
    // (CodigoAliquota), then the vendor's sale call.
    void DoVenderItem(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                      int PosicaoAliquota, double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                      std::uint8_t TipoDesconto, Currency Desconto, bool TresCasasDecimais) final;
    void DoVenderItemAliquota(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                              const std::string& Aliquota, double Quantidade, const std::string& Unidade,
                              Currency ValorUnitario, std::uint8_t TipoDesconto, Currency Desconto,
                              bool TresCasasDecimais) final;
    // The vendor's sale call of one item with its tax code.
    virtual void VenderItemVendor(const std::string& Codigo, const std::string& Descricao, const std::string& aliquota,
                                  double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                                  std::uint8_t TipoDesconto, Currency Desconto, bool TresCasasDecimais) = 0;

private:
    TVinculoVendor& vinculo_;
    bool vinculado_ = false;  // this object counts in the binding
};

// Lists the driver class `nome` (objects of T) in the driver registry, once per process.
template <class T>
void RegistrarDriverUmaVez(const char* nome) {
    static bool registrado = false;
    if (registrado) return;
    registrado = true;
    GetEcfFramework().RegistrarDriver({nome, [] { return std::shared_ptr<TCustomECF>(std::make_shared<T>()); }});
}

// ---- the texts the drivers build alike

// A text as the library takes it (Windows-1252).
std::string TextoVendor(const std::string& utf8);
// A text as the library gives it, up to the first zero byte (Windows-1252 to UTF-8).
std::string TextoLido(const std::vector<char>& buf);
std::string TextoLido(const char* buf, std::size_t tamanho);
// An answer buffer of `n` characters `c` and the ending zero.
std::vector<char> BufferResposta(std::size_t n, char c);
// An amount as "0.00" (decimal comma), and truncated to cents.
std::string TextoValor2(Currency v);
std::string TextoTruncado(Currency v);
// Inserts the literals of a mask ('0' and '9' take the digits, a blank where
// the digits run out) into the digits.
std::string AplicarMascara(const std::string& digitos, const std::string& mascara);
// Characters pos1.. (counted from 1) of a text, or fewer at its end.
std::string TrechoTexto(const std::string& s, std::size_t pos1, std::size_t n);
// Item i of a list; past its end raises "List index out of bounds (%d)".
const std::string& ItemLista(const std::vector<std::string>& itens, std::size_t i);
// The unit price an item may have: raises EArgumentoInvalido outside 0,01 .. 99.999,99.
void VerificarFaixaValorUnitario(Currency valor);
// The tax code of an item as the Bematech-interface libraries take it, from
// the kind (0 taxed, 1 not taxed, 2 exempt, 3 substitution, 4 service) and the
// rate's position or code.
std::string CodigoAliquota(std::uint8_t tipo, const std::string& taxada);

}  // namespace ecf
