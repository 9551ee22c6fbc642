// The checks a customer passes before the registration window writes it.
#include "brevanto/dmCEPS.h"
#include "brevanto/dmCidades.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmUsuarios.h"
#include "db/Firebird.h"

#include "uValidacaoClientes.h"

#include "brevanto/uExceptionsApp.h"
#include "brevanto/uLocalConfig.h"
#include "fmDlgValidacaoCEP.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uNumDoc.h"
#include "ov_api/uPermissoes.h"
#include "ov_api/uUFs.h"
#include "ov_api/uValidador.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

namespace forms {

namespace {

// Caption of Caixa's error boxes and of the CEP question about a further address; the other
// questions pass their own caption.
const char kCaption[] = "Cadastro de clientes";

// Strips spaces, tabs and line ends from both ends. A text made only of them gives the empty
// string, so the empty() tests below treat a blank box as one that was not filled in.
std::string AparadoValidacaoClientes(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Erro and ErroSimples throw and never return, so the checks need no return after them. A short
// name and an unknown city of a main address raise the plain rtl::Exception, the other errors the
// validation type.
[[noreturn]] void Erro(const std::string& texto) { throw app::my::EValidationError(texto); }
[[noreturn]] void ErroSimples(const std::string& texto) { throw rtl::Exception(texto); }

// The box is closed before the abort is raised, so the user has read the reason by the time the
// save ends silently.
[[noreturn]] void Caixa(const std::string& texto) {
    ui::ShowMessageBox(texto, kCaption, ui::MsgIcon::Error, ui::mbOk);
    rtl::Abort();
}

// Returns only when the answer is mrYes. Every other result aborts, so the code after a call runs
// only with the user's consent.
void Pergunta(const std::string& texto, const std::string& caption, ui::MsgIcon icone = ui::MsgIcon::Question,
              int padrao = ui::mrNone) {
    if (ui::ShowMessageBox(texto, caption, icone, ui::mbYesNo, padrao) != ui::mrYes) rtl::Abort();
}

}  // namespace

// The functions keep a pointer to the connection and read through it when called, not here. focar
// stays unset, which Focar allows for.
TAmbienteValidacaoClientes TAmbienteValidacaoClientes::Padrao(brevanto::TConnection& conexao) {
    TAmbienteValidacaoClientes a;
    // With no Usuarios object there is no permission, so a customer without CPF or CNPJ is refused
    // instead of being asked about.
    a.temPermissao = [](const std::string& chave) {
        return brevanto::Usuarios && core::HasPermission(brevanto::Usuarios->Permissoes(), chave);
    };
    a.usuario = [] { return brevanto::UsuarioLogado(); };
    a.validarIE = [] { return brevanto::LocalConfig().ValidarIE(); };
    a.avisoDesativado = [c = &conexao](const std::string& cep) {
        return brevanto::TCEPS::AvisoDesativado(c->Database(), c->Transaction(), cep);
    };
    // naoAvisar starts as false, so a dialog that leaves it alone counts as a CEP not accepted.
    a.confirmarCep = [c = &conexao](const std::string& cep, const std::string& uf) {
        bool naoAvisar = false;
        TfrmDlgValidacaoCEP::Validar(c->Database(), cep, uf, naoAvisar);
        return naoAvisar;
    };
    // The city name is bound as a parameter, so a name with an apostrophe needs no escaping. The
    // caller takes a count of 0 as an unknown city.
    a.contarCidades = [c = &conexao](const std::string& cidade) {
        db::Statement st(c->Database(), c->Transaction(),
                         "select count(*) from cidade where cidade_descricao = :cidade");
        st.SetParam("cidade", rtl::Variant(cidade));
        st.Open();
        const int n = st.Fetch() ? st.AsInteger(0) : 0;
        st.Close();
        return n;
    };
    // ValidarMunicipio works with the state's code, so GetCodigoUF translates the abbreviation
    // first.
    a.validarMunicipio = [c = &conexao](const std::string& codigo, const std::string& uf) {
        brevanto::TCidades::ValidarMunicipio(c->Database(), c->Transaction(), codigo, core::TUFs::GetCodigoUF(uf));
    };
    a.cepExiste = [c = &conexao](const std::string& cep) {
        brevanto::TCEPS ceps(&c->Database(), &c->Transaction());
        return ceps.Existe(rtl::Variant(cep));
    };
    return a;
}

TValidacaoClientes::TValidacaoClientes(TAmbienteValidacaoClientes ambiente) : amb_(std::move(ambiente)) {}

// Does nothing when no handler was set, so the checks can also run without a window.
void TValidacaoClientes::Focar(const std::string& controle) {
    if (amb_.focar) amb_.focar(controle);
}

// Each step runs only when the one before it fails: the dialog appears only for a CEP that the
// validator refuses and that has no stored flag.
bool TValidacaoClientes::CepAceito(const std::string& cep, const std::string& uf) {
    if (core::ValidarCepUF(cep, uf)) return true;
    if (amb_.avisoDesativado(cep)) return true;
    return amb_.confirmarCep(cep, uf);
}

// Stops at the first check that fails, so the order of the steps decides which problem the user
// hears about first. A question answered with Yes goes on to the next check.
void TValidacaoClientes::ValidarDados(TDadosValidacaoCliente& d) {
    // 1. Name.
    d.nome = AparadoValidacaoClientes(d.nome);
    // Counts characters, not bytes: "Zé" takes 3 bytes in UTF-8 but has 2 characters, so it is
    // refused.
    if (rtl::Utf8Length(d.nome) < 3) {
        Focar("edtNome");
        ErroSimples("Informe a Razão Social do cliente corretamente.");
    }
    // 2. Addresses.
    ValidarEnderecos(d);
    // 3. State registration.
    if (!AparadoValidacaoClientes(d.ie).empty() && amb_.validarIE() && amb_.usuario() != 0) {
        // Without a state there is no rule to test the registration against, so Yes here goes on
        // without testing it. Both questions of this step pass mrNo as their default answer.
        if (AparadoValidacaoClientes(d.endereco1.uf).empty()) {
            Focar("fmeEndereco1.lkEditUF");
            Pergunta("Para validar a inscrição estadual é necessário informar a UF. Deseja continuar assim mesmo?",
                     "Validação dos dados", ui::MsgIcon::Warning, ui::mrNo);
        } else if (!core::ValidarInscricaoEstadual(d.ie, d.endereco1.uf)) {
            Focar("edtCGF");
            Pergunta(
                "A IE informada parece inválida. Por favor, antes de continuar, verifique no site do SINTEGRA se "
                "está correta. Deseja continuar assim mesmo?",
                "Validação dos dados", ui::MsgIcon::Warning, ui::mrNo);
        }
    }
    // 4. CPF and CNPJ of a normal customer in Brazil.
    if (d.tipoCadastroValor == "N" && d.endereco1.uf != "EX") {
        // Only digits count, so a box that holds just the punctuation of its mask is treated as
        // empty. A tipoPessoa of -1 matches none of the branches below and passes.
        const std::string cpf = rtl::OnlyDigits(d.cpf), cnpj = rtl::OnlyDigits(d.cnpj);
        if (d.tipoPessoa == 0 && cpf.empty()) {
            Focar("edtCPF");
            // The permission comes before the question: without it the save ends here, and with it
            // the user still has to confirm.
            if (!amb_.temPermissao("CAD_CLI_S_CPF")) Erro("Você não tem permissão para cadastrar um cliente s/ CPF.");
            Pergunta("CPF não informado. Deseja continuar mesmo assim?", "Validar Dados");
        } else if (d.tipoPessoa == 1 && cnpj.empty()) {
            Focar("edtCNPJ");
            if (!amb_.temPermissao("CAD_CLI_S_CNPJ")) Erro("Você não tem permissão para cadastrar um cliente s/ CNPJ.");
            Pergunta("CNPJ não informado. Deseja continuar mesmo assim?", "Validar Dados");
        } else if (d.tipoPessoa == 0 && !core::TCPF::Valido(d.cpf)) {
            Focar("edtCPF");
            Erro("CPF inválido");
        } else if (d.tipoPessoa == 1 && !core::TCNPJ::Valido(d.cnpj)) {
            Focar("edtCNPJ");
            Erro("CNPJ inválido");
        }
    }
    // 5. E-mails: a malformed address is refused.
    if (!AparadoValidacaoClientes(d.emailNfe).empty() &&
        !core::TValidador::ValidarEmail(AparadoValidacaoClientes(d.emailNfe))) {
        Focar("edtEmailNFe");
        Erro("E-Mail inválido");
    }
    if (!AparadoValidacaoClientes(d.email).empty() &&
        !core::TValidador::ValidarEmail(AparadoValidacaoClientes(d.email))) {
        Focar("edtEmail");
        Erro("E-Mail inválido");
    }
}

// In strict mode a missing street or district is an error, otherwise a question. A missing number
// is refused in both modes, but "0" is accepted because the test is only for a blank text.
void TValidacaoClientes::ValidarRuaNumeroBairro(const TEnderecoCliente& e, const std::string& frame, bool estrito) {
    if (AparadoValidacaoClientes(e.logradouro).empty()) {
        Focar(frame + ".edtEndereco");
        if (estrito) Erro("Endereço não preenchido. Informe corretamente.");
        Pergunta("Endereço não preenchido. Deseja continuar mesmo assim?", "Validar Endereço");
    }
    if (AparadoValidacaoClientes(e.numero).empty()) {
        Focar(frame + ".edtNumero");
        Erro("Número do endereço não preenchido. Informe corretamente, preenchendo pelo menos com 0(zero).");
    }
    if (AparadoValidacaoClientes(e.bairro).empty()) {
        Focar(frame + ".edtBairro");
        if (estrito) Erro("Bairro não preenchido. Informe corretamente.");
        Pergunta("Bairro não preenchido. Deseja continuar mesmo assim?", "Validar Endereço");
    }
}

// Only registration type 0 is strict, which turns several questions below into errors. The further
// addresses are checked before the two main ones.
void TValidacaoClientes::ValidarEnderecos(const TDadosValidacaoCliente& d) {
    const bool estrito = d.tipoCadastro == 0;
    ValidarOutrosEnderecos(d, estrito);
    // Each main address with a CEP in Brazil: its CEP, then its own street,
    // number and district.
    const std::pair<const TEnderecoCliente*, const char*> enderecos[] = {{&d.endereco1, "fmeEndereco1"},
                                                                         {&d.endereco2, "fmeEndereco2"}};
    for (const auto& [e, frame] : enderecos) {
        // The continue skips the street, number and district as well, so they are not asked of an
        // address abroad or of one without a CEP.
        if (e->uf == "EX" || AparadoValidacaoClientes(e->cep).empty()) continue;
        if (!CepAceito(AparadoValidacaoClientes(e->cep), e->uf)) {
            Focar(std::string(frame) + ".edtCEP");
            if (estrito) Erro("CEP inválido ou incompativel com a UF informada. Digite-o corretamente.");
            Pergunta("CEP inválido. deseja continuar mesmo assim?", "Validar Endereço");
        }
        ValidarRuaNumeroBairro(*e, frame, estrito);
    }
    // This stands outside the loop, so the billing address needs a country even when it is abroad
    // or has no CEP.
    if (AparadoValidacaoClientes(d.endereco1.pais).empty()) {
        Focar("fmeEndereco1.dlcbCodPais");
        Erro("Código do País não preenchido. informe corretamente.");
    }
    // The city is optional, but one that is given must exist in the city table.
    if (!d.endereco1.cidade.empty() && amb_.contarCidades(d.endereco1.cidade) == 0) {
        Focar("fmeEndereco1.dlcbCidade");
        ErroSimples("Cidade do endereço de faturamento inválida");
    }
    if (!d.endereco2.cidade.empty() && amb_.contarCidades(d.endereco2.cidade) == 0) {
        Focar("fmeEndereco2.dlcbCidade");
        ErroSimples("Cidade do endereço de cobrança inválida");
    }
    if (estrito) {
        // The billing municipality is checked even when blank, while the one of the second address
        // is checked only when it is filled in.
        ValidarMunicipio(d.endereco1.municipio, d.endereco1.uf, "fmeEndereco1.edtCod_Municipio");
        if (!AparadoValidacaoClientes(d.endereco2.municipio).empty())
            ValidarMunicipio(d.endereco2.municipio, d.endereco2.uf, "fmeEndereco2.edtCod_Municipio");
    }
}

void TValidacaoClientes::ValidarMunicipio(const std::string& codigo, const std::string& uf,
                                          const std::string& controle) {
    // Any exception is caught only to focus the control; the bare throw passes on the same
    // exception with its type and text unchanged.
    try {
        amb_.validarMunicipio(codigo, uf);
    } catch (...) {
        Focar(controle);
        throw;
    }
}

// The first row that fails ends the save. The number of default addresses is judged only after
// every row has passed its own checks.
void TValidacaoClientes::ValidarOutrosEnderecos(const TDadosValidacaoCliente& d, bool estrito) {
    int principais = 0;
    for (std::size_t i = 0; i < d.outros.size(); ++i) {
        const TOutroEnderecoCliente& r = d.outros[i];
        // The row index starts at 0, so the first further address is "dbgEnderecos:0".
        const std::string linha = "dbgEnderecos:" + std::to_string(i);
        if (r.principal == "T") ++principais;
        // The description needs at least 4 characters: "Casa" passes, "Lar" does not.
        if (rtl::Utf8Length(r.descricao) <= 3) {
            Focar(linha);
            Erro(rtl::Format("Endereço: %s. Informe um nome válido para o local e tente novamente.", r.descricao));
        }
        if (r.auf != "EX" && !AparadoValidacaoClientes(r.acep).empty() &&
            !CepAceito(AparadoValidacaoClientes(r.acep), r.auf)) {
            Focar(linha);
            // Caixa does not return, so the question below is reached only in non-strict mode.
            if (estrito)
                Caixa(
                    rtl::Format("Endereço: %s. CEP inválido ou incompativel com a UF informada. Digite-o corretamente.",
                                r.descricao));
            Pergunta(rtl::Format("Endereço: %s. CEP inválido. Deseja continuar mesmo assim?", r.descricao), kCaption);
        }
        if (AparadoValidacaoClientes(r.nnumero).empty()) {
            Focar(linha);
            Caixa(
                rtl::Format("Endereço: %s. Número do endereço não preenchido. Informe corretamente, preenchendo pelo "
                            "menos com 0(zero).",
                            r.descricao));
        }
        if (!AparadoValidacaoClientes(r.acidade).empty() &&
            amb_.contarCidades(AparadoValidacaoClientes(r.acidade)) == 0) {
            Focar(linha);
            Caixa(rtl::Format("Endereço: %s. Cidade inválida. Verifique e tente novamente", r.descTipo));
        }
        if (AparadoValidacaoClientes(r.codPais).empty()) {
            Focar(linha);
            Caixa(rtl::Format("Endereço: %s. Código do País não informado. Informe corretamente.", r.descricao));
        }
        if (estrito) ValidarMunicipio(r.codMunicipio, r.auf, linha);
    }
    // A customer without further addresses is valid. Without this return the next line would
    // demand a default address from an empty list.
    if (d.outros.empty()) return;
    if (principais == 0) Caixa("Marque um dos endereços como padrão e tente novamente");
    if (principais > 1) Caixa("Só será permitido 1(um) endereço padrão. Verifique e tente novamente");
}

// Compares the CEP with the state before looking it up in the local table; an empty CEP passes.
// Unlike CepAceito, neither the stored flag nor the confirmation dialog can let a refused CEP
// through here.
void TValidacaoClientes::ValidarCEP(const std::string& cep, const std::string&, const std::string& uf) {
    if (cep.empty()) return;
    if (uf == "EX" && cep != "99999999") return;
    if (!core::ValidarCepUF(cep, uf)) {
        Focar("fmeEndereco1.edtCEP");
        Erro("CEP Invalido");
    }
    if (!amb_.cepExiste(cep)) {
        Focar("fmeEndereco1.edtCEP");
        ui::ShowMessageBox(
            "O CEP informado não consta no cadastro de CEPs local. Por favor, cadastre-o e tente novamente", "",
            ui::MsgIcon::Warning, ui::mbOk);
        rtl::Abort();
    }
}

}  // namespace forms
