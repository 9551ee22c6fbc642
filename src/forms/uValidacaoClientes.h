#pragma once
// The checks a customer passes before the customer registration window writes
// it, apart from the window: the name, the two main addresses and the further
// addresses, the state registration (IE), the CPF or CNPJ, the e-mails and the
// main postal code (CEP).
//
// A check that fails first names the control it is about through
// TAmbienteValidacaoClientes::focar (the window shows its page and focuses it)
// and then ends the save in one of three ways: an error (an exception shown by
// the application-wide handler), a box (an error box with the caption
// "Cadastro de clientes", then the silent abort) or a question (Yes goes on,
// No ends through the silent abort). The checks write nothing but the trimmed
// name (into the data given) and, through the CEP confirmation, the
// accepted-CEP flag.
//
// Control names handed to focar: "edtNome", "edtCGF", "edtCPF", "edtCNPJ",
// "edtEmail", "edtEmailNFe"; the boxes of the address frames as
// "fmeEndereco1.<box>" and "fmeEndereco2.<box>" (edtCEP, edtEndereco,
// edtNumero, edtBairro, dlcbCodPais, dlcbCidade, edtCod_Municipio); a further
// address as "dbgEnderecos:<row index>".
#include <functional>
#include <string>
#include <vector>

namespace brevanto {
class TConnection;
}

namespace forms {

struct TEnderecoCliente {
    std::string cep, uf, logradouro, numero, bairro, pais, cidade, municipio;
};

// One row of the further addresses.
struct TOutroEnderecoCliente {
    std::string descricao, principal, acep, auf, nnumero, acidade, descTipo, codPais, codMunicipio;
};

struct TDadosValidacaoCliente {
    std::string nome;
    int tipoCadastro = -1;          // index of the registration-type box: 0 "Normal" (strict)
    std::string tipoCadastroValor;  // its stored letter ("N", "C", "Q", "A")
    int tipoPessoa = -1;            // 0 "Física", 1 "Jurídica", -1 none
    std::string ie, cpf, cnpj, email, emailNfe;
    TEnderecoCliente endereco1, endereco2;
    std::vector<TOutroEnderecoCliente> outros;
};

// What the checks need of the program; Padrao gives each member a working
// default on the connection given and the logged user (uValidacaoClientes.cpp).
struct TAmbienteValidacaoClientes {
    std::function<bool(const std::string& chave)> temPermissao;
    std::function<int()> usuario;
    std::function<bool()> validarIE;
    // Whether a user accepted the CEP before (its stored flag).
    std::function<bool(const std::string& cep)> avisoDesativado;
    // The CEP confirmation dialog: whether the user ticked "do not warn again".
    std::function<bool(const std::string& cep, const std::string& uf)> confirmarCep;
    // "select count(*) from cidade where cidade_descricao = :cidade".
    std::function<int(const std::string& cidade)> contarCidades;
    // Raises when the municipality code does not exist or is not of the state.
    std::function<void(const std::string& codigo, const std::string& uf)> validarMunicipio;
    // Whether the CEP is in the local postal-code table.
    std::function<bool(const std::string& cep)> cepExiste;
    // Shows and focuses the control a failing check is about.
    std::function<void(const std::string& controle)> focar;

    // The program's checks: the logged user, the station settings, and the
    // postal-code and city tables read on `conexao` (its database and default
    // transaction; it outlives the surroundings).
    static TAmbienteValidacaoClientes Padrao(brevanto::TConnection& conexao);
};

class TValidacaoClientes {
public:
    explicit TValidacaoClientes(TAmbienteValidacaoClientes ambiente);

    // Every check, in order; the name is trimmed in `dados` first.
    void ValidarDados(TDadosValidacaoCliente& dados);
    void ValidarEnderecos(const TDadosValidacaoCliente& dados);
    void ValidarOutrosEnderecos(const TDadosValidacaoCliente& dados, bool estrito);
    // The main CEP check of the save (registration types "N" and "Q").
    void ValidarCEP(const std::string& cep, const std::string& logradouro, const std::string& uf);

    // Whether a CEP is accepted: the validator, the stored flag, then the
    // confirmation dialog's "do not warn again".
    bool CepAceito(const std::string& cep, const std::string& uf);

private:
    void Focar(const std::string& controle);
    void ValidarMunicipio(const std::string& codigo, const std::string& uf, const std::string& controle);
    void ValidarRuaNumeroBairro(const TEnderecoCliente& e, const std::string& frame, bool estrito);
    TAmbienteValidacaoClientes amb_;
};

}  // namespace forms
