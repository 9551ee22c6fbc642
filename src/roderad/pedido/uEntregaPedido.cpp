/*
 * Holds the delivery side of an order: delivery and freight options, the sales intermediary,
 * change to be sent along, the delivery address, the carrier and the sending of the delivery to an
 * outside service. Most functions work in place on the order header, filling or clearing the
 * fields that depend on the one just changed. The checks stop at the first problem by throwing a
 * validation error, in several cases after telling the window where to put the focus. Database
 * work runs in the transaction handed in, and nothing here commits it. Addresses come from the
 * client, the broker, a CEP lookup or the stored table, and GravarEnderecoEntrega turns the
 * header's address into the id the order keeps.
 */
#include "uEntregaPedido.h"

#include <cctype>
#include <cmath>

#include "brevanto/dmCEPS.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uRendivaServicosIntf.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uFormatador.h"
#include "ov_api/uLogger.h"
#include "ov_api/uNumDoc.h"
#include "roderad/pedido/uDocumentoPedido.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"
#include "ui/DialogService.h"

namespace roderad {
namespace {
// Differences up to this size count as zero when freight and change amounts are tested.
constexpr double kTolEntregaPedido = 0.0001;

// The focus moves before the throw, since nothing after it would run. An empty focar is accepted
// and leaves just the error. As the function does not return, the checks that call it need no else
// branch.
[[noreturn]] void Recusar(const std::function<void(const std::string&)>& focar, const std::string& onde,
                          const std::string& mensagem) {
    if (focar) focar(onde);
    throw app::EValidationError(mensagem);
}
}  // namespace

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid. The codes are the ones compared with TIPO_ENTREGA: "E" and "T" bring in the client's
// address, and "E" is required for sending change.
const std::vector<TOpcaoEntrega>& TiposEntrega() {
    static const std::vector<TOpcaoEntrega> tipos = {{"B", "Balcão (Entrega imediata)"},
                                                     {"R", "Retirada Posterior"},
                                                     {"T", "Transportadora"},
                                                     {"E", "Entrega Própria"}};
    return tipos;
}

// AplicarFrete depends on two of these codes: it replaces "9" by "1" when the order has a freight
// value.
const std::vector<TOpcaoEntrega>& TiposFrete() {
    static const std::vector<TOpcaoEntrega> tipos = {{"0", "0 – Contratação do Frete por conta do Remetente (CIF);"},
                                                     {"1", "1 – Contratação do Frete por conta do Destinatário (FOB);"},
                                                     {"2", "2 – Contratação do Frete por conta de Terceiros;"},
                                                     {"3", "3 – Transporte Próprio por conta do Remetente;"},
                                                     {"4", "4 – Transporte Próprio por conta do Destinatário;"},
                                                     {"9", "9 – Sem Ocorrência de Transporte"}};
    return tipos;
}

// The code chosen drives AplicarIndicadorPresenca: "0", "1" and "5" rule out an intermediary, "2"
// assumes one, and "3", "4" and "9" leave the choice open.
const std::vector<TOpcaoEntrega>& IndicadoresPresenca() {
    static const std::vector<TOpcaoEntrega> indicadores = {
        {"0", "Não se aplica (por exemplo, para a Nota Fiscal complementar ou de ajuste)"},
        {"1", "Operação presencial"},
        {"2", "Operação não presencial, pela Internet"},
        {"3", "Operação não presencial, Teleatendimento"},
        {"4", "Operação com entrega em domicílio"},
        {"5", "Operação presencial, fora do estabelecimento"},
        {"9", "Operação não presencial, outros"}};
    return indicadores;
}

// With "0" the intermediary's data are cleared; with "1" VerificarIntermediador demands a
// registered one.
const std::vector<TOpcaoEntrega>& IndicadoresIntermediador() {
    static const std::vector<TOpcaoEntrega> indicadores = {
        {"0", "0. Operação sem intermediador(em site ou plataforma própria)"},
        {"1", "1. Operação em site ou plataforma de terceiros (intermediadores/marketplace) "}};
    return indicadores;
}

void AplicarFrete(TPedidoCabecalho& cab) {
    if (std::fabs(cab.VR_FRETE) > kTolEntregaPedido && (rtl::Trim(cab.TIPO_FRETE).empty() || cab.TIPO_FRETE == "9"))
        cab.TIPO_FRETE = "1";
}

void AplicarIndicadorPresenca(TPedidoCabecalho& cab) {
    const std::string& p = cab.IND_PRES;
    if (p == "0" || p == "1" || p == "5")
        cab.IND_INTERMED = "0";
    else if (p == "2")
        cab.IND_INTERMED = "1";
    // Run last, so that an indicator just set to "0" also drops the intermediary chosen before.
    AplicarIndicadorIntermediador(cab);
}

// Code, name and document go together, so that no part of a former intermediary stays in the
// header. Any indicator other than "0" leaves them alone.
void AplicarIndicadorIntermediador(TPedidoCabecalho& cab) {
    if (cab.IND_INTERMED == "0") {
        cab.ACODINTERMED.reset();
        cab.ANOMEINTERMED.clear();
        cab.CPF_CNPJ_INTERMED.clear();
    }
}

// Fills name and document from the supplier's record and returns its kind, which
// DocumentoIntermediadorFormatado uses to pick the mask. The result is empty when there is no code
// or no record. A code without a record stays in the header, while name and document are cleared
// and a message is shown.
std::string AplicarIntermediador(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab,
                                 const std::string& empresa) {
    if (!cab.ACODINTERMED) {
        cab.ANOMEINTERMED.clear();
        cab.CPF_CNPJ_INTERMED.clear();
        return {};
    }
    // The query takes the CPF when it is filled and the CGC otherwise. The columns are read by
    // position below, so their order in the select matters.
    db::Statement st(banco, tx,
                     "select i.arazaosocial anomeintermed, \r\ncoalesce(nullif(i.acpf, ''), i.acgc) "
                     "cpf_cnpj_intermed, i.atipo, i.cod_pais \r\nfrom fornecedor i where i.acodfornecedor = :codigo "
                     "and i.acodempresa = :acodempresa");
    st.SetParam("codigo", *cab.ACODINTERMED);
    st.SetParam("acodempresa", empresa);
    st.Open();
    if (!st.Fetch()) {
        cab.ANOMEINTERMED.clear();
        cab.CPF_CNPJ_INTERMED.clear();
        ui::ShowMessageBox("Intermediador não cadastrado", "Intermediador da transação", ui::MsgIcon::Error, ui::mbOk);
        return {};
    }
    cab.ANOMEINTERMED = st.AsString(0);
    const std::string pais = rtl::Trim(st.AsString(3));
    // The document is kept when the supplier's country is blank or 1058; for another country it is
    // left empty.
    cab.CPF_CNPJ_INTERMED = (pais.empty() || pais == "1058") ? rtl::Trim(st.AsString(1)) : std::string();
    const std::string tipo = rtl::Trim(st.AsString(2));
    if (auto logger = core::GetLogger()) logger->Debug("Dados do intermediador carregados com sucesso");
    return tipo;
}

// Formats by kind when there is one: "J" gets the CNPJ mask and other kinds the CPF mask. Without
// a kind, 00011122233 has eleven digits and becomes 000.111.222-33, fourteen digits get the CNPJ
// mask, and other lengths come back trimmed but unformatted. Text without digits is also returned
// trimmed.
std::string DocumentoIntermediadorFormatado(const std::string& documento, const std::string& tipo) {
    const std::string digitos = rtl::OnlyDigits(documento);
    if (digitos.empty()) return rtl::Trim(documento);
    // Without the kind (an order read back), the number of digits tells.
    const bool cnpj = tipo.empty() ? digitos.size() == 14 : tipo == "J";
    if (tipo.empty() && digitos.size() != 14 && digitos.size() != 11) return rtl::Trim(documento);
    return core::FormatMaskText(cnpj ? "##.###.###/####-##;0; " : "###.###.###-##;0; ", digitos);
}

// The checks go from indicator to code, to registration, to document, each relying on the one
// before; the code, for instance, must exist before it is bound to the query. The place given to
// focar is "indicador" or "codigo".
void VerificarIntermediador(db::Database& banco, db::Transaction& tx, const TPedidoCabecalho& cab,
                            const std::function<void(const std::string& onde)>& focar) {
    const std::string& p = cab.IND_PRES;
    // Presence "0", "1" and "5" are excused from the indicator, as they involve no intermediary.
    if (!(p == "0" || p == "1" || p == "5") && rtl::Trim(cab.IND_INTERMED).empty())
        Recusar(focar, "indicador", "Informe o indicador de intermediador da transação e tente novamente");
    // The remaining checks concern sales through an intermediary, which "1" alone stands for.
    if (cab.IND_INTERMED != "1") return;
    if (!cab.ACODINTERMED)
        Recusar(focar, "codigo",
                "Para operações em site ou plataforma de terceiros o intermediador da transação deve ser informado");
    db::Statement st(banco, tx, "select count(*) from fornecedor where acodfornecedor = :codigo");
    st.SetParam("codigo", *cab.ACODINTERMED);
    st.Open();
    if (!st.Fetch() || st.AsInteger(0) == 0)
        Recusar(focar, "codigo", "Intermediador da transação não cadastrado e/ou é inválido.");
    // Keeping just the digits lets a document typed with dots and dashes pass the same tests as a
    // plain one.
    std::string digitos;
    for (char ch : rtl::Trim(cab.CPF_CNPJ_INTERMED))
        if (std::isdigit(static_cast<unsigned char>(ch))) digitos += ch;
    if (digitos.empty())
        Recusar(focar, "codigo",
                "O CPF/CNPJ do intermediador da transação deve ser informado. Verifique e tente novamente");
    // The number of digits decides which check digits are tested: eleven for a CPF, fourteen for a
    // CNPJ.
    if (digitos.size() == 11 && !core::TCPF::Valido(digitos))
        Recusar(focar, "codigo", "O CPF do intermediador da transação é inválido. Verifique e tente novamente");
    if (digitos.size() == 14 && !core::TCNPJ::Valido(digitos))
        Recusar(focar, "codigo", "O CNPJ do intermediador da transação é inválido. Verifique e tente novamente");
}

// Stores the amount once it has passed the checks. A missing or negative amount is refused with
// the header untouched. Zero passes whatever the delivery type or payment, so the field can be
// emptied at any time.
void ValidarTrocoPara(TPedidoCabecalho& cab, std::optional<double> valor, bool formaPgtoAVista) {
    const char* rotulo = "Vr Troco Para";
    if (!valor) throw app::EValidationError(rtl::Format("Campo requerido: (%s)", rotulo));
    if (*valor < -kTolEntregaPedido)
        throw app::EValidationError(rtl::Format("Não são permitidos números negativos neste campo: (%s)", rotulo));
    if (*valor > 0.001) {
        if (cab.TIPO_ENTREGA != "E") {
            // Reset before the throw, so the header does not keep an earlier amount that the
            // current delivery type no longer allows.
            cab.VR_TROCO_PARA = 0;
            throw app::EValidationError(
                "Só é possível informar um valor de envio para troco se o tipo de entrega for 4. Entrega Própria");
        }
        // Either condition is enough: a cash payment method, or a value in NVALOR_ENT.
        if (!formaPgtoAVista && std::fabs(cab.NVALOR_ENT) <= 0.001) {
            cab.VR_TROCO_PARA = 0;
            throw app::EValidationError(
                "Só é possível informar um valor de envio para troco se houver pagamento em DINHEIRO");
        }
    }
    cab.VR_TROCO_PARA = *valor;
}

// Meant to run on a header already filled in: it changes nothing and refuses at the first
// mismatch.
void VerificarTrocoEntrega(const TPedidoCabecalho& cab, bool formaPgtoAVista, bool formaPgtoAFaturar,
                           int personalizacao, const std::function<void(const std::string& onde)>& focar) {
    // An amount for change must exceed NVALOR_ENT, otherwise there is no change to send: 100
    // against 80 passes, 80 against 80 is refused. Zero means no change was asked for and skips
    // the test.
    if (cab.VR_TROCO_PARA > kTolEntregaPedido && cab.VR_TROCO_PARA - cab.NVALOR_ENT <= kTolEntregaPedido)
        Recusar(focar, "troco", "Informe um valor válido para envio de troco pra DELIVERY");
    // Refuses a cash method other than "82", unless it is also one to be invoiced. Personalization
    // 39 is exempt from this rule.
    if (personalizacao != 39 && formaPgtoAVista && cab.FORMAPGTO != "82" && !formaPgtoAFaturar)
        Recusar(focar, "formapgto", "A forma de pagamento deve ser DELIVERY");
}

namespace {
// Opens the statement and reads its ten columns by position, so parameters must be bound
// beforehand and both address queries must keep the same column order. The tipo given marks every
// row with its source.
std::vector<TEnderecoRegistrado> LerEnderecos(db::Statement& st, const char* tipo) {
    st.Open();
    std::vector<TEnderecoRegistrado> r;
    while (st.Fetch()) {
        TEnderecoRegistrado e;
        e.tipo = tipo;
        e.descricao = st.AsString(0);
        e.aendereco = st.AsString(1);
        e.nnumero = st.AsInteger(2);
        e.abairro = st.AsString(3);
        e.acidade = st.AsString(4);
        e.auf = st.AsString(5);
        e.acep = st.AsString(6);
        e.codMunicipio = st.AsString(7);
        e.codPais = st.AsString(8);
        e.apontoReferencia = st.AsString(9);
        r.push_back(std::move(e));
    }
    return r;
}
}  // namespace

// Joins the client's main address, billing address and extra addresses into one list. The union
// drops rows that are equal in every column, but the description is one of them, so the same
// address stays twice as 'Principal' and 'Cobrança'. Rows without district or city are left out.
// The query sets no order, so the sequence is up to the database.
std::vector<TEnderecoRegistrado> ListarEnderecosCliente(db::Database& banco, db::Transaction& tx,
                                                        std::int32_t cliente) {
    db::Statement st(banco, tx,
                     "select *\n"
                     "from (\n"
                     "    select 'Principal' descricao, aendereco, nnumero, abairro, acidade, auf, acep, "
                     "cod_municipio, cod_pais, aponto_referencia\n"
                     "    from cliente\n"
                     "    where acodcliente = :acodcliente\n"
                     "    union\n"
                     "    select 'Cobrança', aendereco2, nnumero2, abairro2, acidade2, auf2, acep2, cod_municipio2, "
                     "cod_pais2, aponto_referencia2\n"
                     "    from cliente\n"
                     "    where acodcliente = :acodcliente\n"
                     "    union\n"
                     "    select descricao, aendereco, nnumero, abairro, acidade, auf, acep, cod_municipio, cod_pais, "
                     "aponto_referencia\n"
                     "    from cliente_enderecos ce inner join enderecos e on (ce.endereco_id = e.id)\n"
                     "    where cliente_id = :acodcliente\n"
                     ") e\n"
                     "where e.abairro is not null and acidade is not null");
    st.SetParam("acodcliente", cliente);
    return LerEnderecos(st, "C");
}

// Gives the broker's address in the same shape as the client's list, with a fixed country code in
// the column LerEnderecos expects. The rows are marked "T" instead of "C".
std::vector<TEnderecoRegistrado> ListarEnderecosCorretor(db::Database& banco, db::Transaction& tx,
                                                         std::int32_t corretor) {
    db::Statement st(banco, tx,
                     "select *\n"
                     "from (\n"
                     "  select 'Corretor' descricao, aendereco, nnumero, abairro, acidade, auf, acep, cod_municipio, "
                     "'1058' cod_pais, aponto_referencia\n"
                     "  from vendedores\n"
                     "  where acodvendedor = :acodvendedor\n"
                     ") e\n"
                     "where e.abairro is not null and acidade is not null");
    st.SetParam("acodvendedor", corretor);
    return LerEnderecos(st, "T");
}

// Overwrites the nine address fields, blanks included, so nothing of the previous address is mixed
// in. It writes them directly, not through DefinirCep, so no lookup replaces what was selected.
// END_ENTREGA_ID is not changed here; GravarEnderecoEntrega sets it.
void CopiarEnderecoSelecionado(TPedidoCabecalho& cab, const TEnderecoRegistrado& e) {
    cab.ACEP = e.acep;
    cab.AENDERECO = e.aendereco;
    cab.NNUMERO = e.nnumero;
    cab.AUF = e.auf;
    cab.COD_MUNICIPIO = e.codMunicipio;
    cab.ACIDADE = e.acidade;
    cab.ABAIRRO = e.abairro;
    cab.APONTO_REFERENCIA = e.apontoReferencia;
    cab.COD_PAIS = e.codPais;
}

void CarregarEnderecoEntrega(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab) {
    TEnderecoRegistrado e;  // empty: the nine fields cleared
    // A missing id, an id below 1 or an id without a row leaves e empty, and the copy at the end
    // then clears the header's address.
    if (cab.END_ENTREGA_ID && *cab.END_ENTREGA_ID >= 1) {
        db::Statement st(banco, tx,
                         "select acep, aendereco, abairro, acidade, cod_municipio, auf, nnumero, aponto_referencia "
                         "from enderecos where id = :id");
        st.SetParam("id", *cab.END_ENTREGA_ID);
        st.Open();
        if (st.Fetch()) {
            e.acep = st.AsString(0);
            e.aendereco = st.AsString(1);
            e.abairro = st.AsString(2);
            e.acidade = st.AsString(3);
            e.codMunicipio = st.AsString(4);
            e.auf = st.AsString(5);
            e.nnumero = st.AsInteger(6);
            e.apontoReferencia = st.AsString(7);
            e.codPais = "1058";
        }
    }
    CopiarEnderecoSelecionado(cab, e);
}

// Looks for a stored row equal in all nine fields and reuses its id, inserting a new row when
// there is none. Existing rows are not updated: correcting an address points this order to another
// row, and other orders that share the old one keep it.
void GravarEnderecoEntrega(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab) {
    // Empty texts are stored as nulls, and compared as such.
    auto texto = [](const std::string& v) { return v.empty() ? rtl::Variant() : rtl::Variant(v); };
    // Search and insert share this binding, so a row inserted once is found by the next search
    // with the same values. Both statements must keep these parameter names.
    auto ligar = [&](db::Statement& st) {
        st.SetParam("cod_pais", texto(cab.COD_PAIS));
        st.SetParam("acep", texto(cab.ACEP));
        st.SetParam("aendereco", texto(cab.AENDERECO));
        st.SetParam("acidade", texto(cab.ACIDADE));
        st.SetParam("abairro", texto(cab.ABAIRRO));
        st.SetParam("nnumero", cab.NNUMERO);
        st.SetParam("cod_municipio", texto(cab.COD_MUNICIPIO));
        st.SetParam("auf", texto(cab.AUF));
        st.SetParam("aponto_referencia", texto(cab.APONTO_REFERENCIA));
    };
    // A plain equals sign would never match two nulls, so "is not distinct from" is used, which
    // lets blank fields match. Of several equal rows the lowest id is taken.
    db::Statement busca(banco, tx,
                        "select first 1 id from enderecos where cod_pais is not distinct from :cod_pais "
                        "and acep is not distinct from :acep and aendereco is not distinct from :aendereco "
                        "and acidade is not distinct from :acidade and abairro is not distinct from :abairro "
                        "and nnumero is not distinct from :nnumero "
                        "and cod_municipio is not distinct from :cod_municipio and auf is not distinct from :auf "
                        "and aponto_referencia is not distinct from :aponto_referencia order by id");
    ligar(busca);
    busca.Open();
    if (busca.Fetch()) {
        cab.END_ENTREGA_ID = busca.AsInteger(0);
        return;
    }
    db::Statement ins(banco, tx,
                      "insert into enderecos (id, cod_pais, acep, aendereco, acidade, abairro, nnumero, cod_municipio, "
                      "auf, aponto_referencia) values (gen_id(gen_enderecos_id, 1), :cod_pais, :acep, :aendereco, "
                      ":acidade, :abairro, :nnumero, :cod_municipio, :auf, :aponto_referencia) returning id");
    ligar(ins);
    ins.Execute();
    cab.END_ENTREGA_ID = ins.AsInteger(0);
}

// Empty for a blank CEP as well as for one not found, so a caller need not tell them apart.
// consultaCep is handed to TCEPS for its own search.
std::optional<TCepEncontrado> LocalizarCep(
    db::Database& banco, db::Transaction& tx, const std::string& cep,
    const std::function<std::shared_ptr<core::ICepInfo>(const std::string& cep)>& consultaCep) {
    if (rtl::Trim(cep).empty()) return std::nullopt;
    brevanto::TCEPS ceps(&banco, &tx, consultaCep);
    if (!ceps.Localizar(rtl::Variant(cep))) return std::nullopt;
    TCepEncontrado c;
    c.logradouroCompleto = ceps.GetLogradouroCompleto();
    c.bairro = ceps.GetBairro_Descricao();
    c.cidade = ceps.GetCidade_Descricao();
    c.codMunicipio = ceps.GetCidade_Cod_Ibge();
    c.uf = ceps.GetAUF();
    return c;
}

// The environment brings the company's city and state and two lookups, by CEP and by city; either
// lookup may be empty and is tested before use.
TRegrasEnderecoEntrega::TRegrasEnderecoEntrega(TAmbiente ambiente) : ambiente_(std::move(ambiente)) {}

// No value means the client does not exist. For an existing client nulls become empty texts and
// the number 0, so DefinirTipoEntrega can test for blanks alone.
std::optional<TRegrasEnderecoEntrega::TEnderecoCliente> TRegrasEnderecoEntrega::LerEnderecoCliente(
    db::Database& banco, db::Transaction& tx, std::int32_t cliente) {
    db::Statement st(banco, tx,
                     "select acep, aendereco, nnumero, auf, cod_municipio, acidade, abairro, aponto_referencia, "
                     "cod_pais from cliente where acodcliente = :acodcliente");
    st.SetParam("acodcliente", cliente);
    st.Open();
    if (!st.Fetch()) return std::nullopt;
    auto texto = [&](int k) { return st.IsNull(k) ? std::string() : rtl::Trim(st.AsString(k)); };
    TEnderecoCliente e;
    e.acep = texto(0);
    e.aendereco = texto(1);
    e.nnumero = st.IsNull(2) ? 0 : st.AsInteger(2);
    e.auf = texto(3);
    e.codMunicipio = texto(4);
    e.acidade = texto(5);
    e.abairro = texto(6);
    e.apontoReferencia = texto(7);
    e.codPais = texto(8);
    return e;
}

// Cities of the same name exist in several states, so a row of the given state sorts first;
// without one, the lowest code of another state is returned. The left join keeps cities whose
// state has no row in regioes. A blank or unknown city gives an empty text.
std::string CodigoIbgeCidade(db::Database& banco, db::Transaction& tx, const std::string& cidade,
                             const std::string& uf) {
    if (rtl::Trim(cidade).empty()) return {};
    db::Statement st(banco, tx,
                     "select first 1 c.cidade_cod_ibge from cidade c left join regioes r on (r.acoduf = "
                     "c.uf_cod_ibge) where c.cidade_descricao = :cidade order by case when r.auf = :auf then 0 "
                     "else 1 end, c.cidade_cod_ibge");
    st.SetParam("cidade", cidade);
    st.SetParam("auf", uf);
    st.Open();
    return st.Fetch() && !st.IsNull(0) ? rtl::Trim(st.AsString(0)) : std::string();
}

// Stores the type, and for "E" and "T" proposes the client's address. Without street, district and
// city the client's address is not used at all, and the header keeps the one it has.
void TRegrasEnderecoEntrega::DefinirTipoEntrega(TPedidoCabecalho& cab, const std::string& tipo,
                                                const std::optional<TEnderecoCliente>& cliente) {
    cab.TIPO_ENTREGA = tipo;
    if (tipo != "E" && tipo != "T") return;
    if (!cliente || rtl::Trim(cliente->aendereco).empty() || rtl::Trim(cliente->abairro).empty() ||
        rtl::Trim(cliente->acidade).empty())
        return;
    const TEnderecoCliente& c = *cliente;
    auto seVazio = [](std::string& campo, const std::string& valor) {
        if (campo.empty()) campo = valor;
    };
    // The CEP goes first because it rewrites the address; the lines below then fill what it left
    // blank, so data found by CEP win over the client's record.
    DefinirCep(cab, c.acep);
    // The street's rule also writes the company's state and city, so after it the client's own are
    // taken just where those are blank.
    if (cab.AENDERECO.empty()) DefinirLogradouro(cab, c.aendereco);
    // Set without testing for a blank, since the CEP lookup brings no number.
    cab.NNUMERO = c.nnumero;
    seVazio(cab.AUF, c.auf);
    seVazio(cab.COD_MUNICIPIO, c.codMunicipio);
    if (cab.ACIDADE.empty()) DefinirCidade(cab, c.acidade);
    seVazio(cab.ABAIRRO, c.abairro);
    seVazio(cab.APONTO_REFERENCIA, c.apontoReferencia);
    cab.COD_PAIS = c.codPais;
}

// Stores the CEP and replaces the address by what the lookup finds. A blank CEP, a missing lookup
// and a CEP not found end alike, with the address cleared. While carregandoEndereco is set, just
// the CEP is stored, so an address being loaded is not overwritten.
void TRegrasEnderecoEntrega::DefinirCep(TPedidoCabecalho& cab, const std::string& cep) {
    cab.ACEP = cep;
    if (carregandoEndereco) return;
    std::optional<TCepEncontrado> c;
    if (!rtl::Trim(cep).empty() && ambiente_.localizarCep) c = ambiente_.localizarCep(cep);
    // The street goes first, so its rule runs before the CEP's city and state land.
    DefinirLogradouro(cab, c ? c->logradouroCompleto : std::string());
    cab.ABAIRRO = c ? c->bairro : std::string();
    DefinirCidade(cab, c ? c->cidade : std::string());
    // Comes after DefinirCidade, which may have set a code found by the city's name; the code that
    // came with the CEP replaces it.
    cab.COD_MUNICIPIO = c ? c->codMunicipio : std::string();
    cab.COD_PAIS = c ? std::string("1058") : std::string();
    cab.AUF = c ? c->uf : std::string();
}

// A filled street assumes the company's own state and city as a starting point, which DefinirCep
// then overwrites with those of the CEP. An emptied street takes number, district, state and city
// with it.
void TRegrasEnderecoEntrega::DefinirLogradouro(TPedidoCabecalho& cab, const std::string& logradouro) {
    cab.AENDERECO = logradouro;
    if (!rtl::Trim(logradouro).empty()) {
        cab.AUF = ambiente_.ufEmpresa;
        DefinirCidade(cab, ambiente_.cidadeEmpresa);
    } else {
        cab.NNUMERO = 0;
        cab.ABAIRRO.clear();
        cab.AUF.clear();
        cab.ACIDADE.clear();
    }
}

void TRegrasEnderecoEntrega::DefinirCidade(TPedidoCabecalho& cab, const std::string& cidade) {
    cab.ACIDADE = cidade;
    // An empty city or a missing lookup leaves the municipality code as it was, so whoever clears
    // the city must clear the code too, as DefinirCep does.
    if (cidade.empty() || !ambiente_.codigoCidade) return;
    cab.COD_MUNICIPIO = ambiente_.codigoCidade(cidade);
}

// Returns the carrier's name, or an empty text when there is none. The query accepts suppliers
// registered as carriers in this company, so another supplier's code counts as not found: it is
// removed from the header with a warning. An inactive carrier raises an error instead, and its
// code stays.
std::string AplicarTransportador(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab,
                                 const std::string& empresa, const std::function<void()>& focar) {
    if (!cab.TRANSP_ID) return {};
    db::Statement st(banco, tx,
                     "select f.linativo, f.arazaosocial from fornecedor f where f.acodfornecedor = :codigo "
                     "and f.acodempresa = :acodempresa and f.atipocadastro = 'T'");
    st.SetParam("codigo", *cab.TRANSP_ID);
    st.SetParam("acodempresa", empresa);
    st.Open();
    if (!st.Fetch()) {
        cab.TRANSP_ID.reset();
        ui::MostrarAviso("Transportador Inválido!");
        return {};
    }
    if (st.AsString(0) == "T") {
        if (focar) focar();
        throw app::EValidationError("Transportador inativo. Verifique e tente novamente");
    }
    return st.AsString(1);
}

// The permission is asked for just when the order is not being inserted; during insertion the
// search is open without it.
void VerificarPermissaoPesquisaFornecedor(bool inserindo, bool podeConsultarFornecedores) {
    if (!inserindo && !podeConsultarFornecedores) throw core::ESecurityError("Acesso negado");
}

std::string OpcoesPesquisaTransportador() { return rtl::Format("%s=True;", "ExibirTransportadores"); }

// Each call with the focus on the list copies the next address and returns its description. With
// three addresses the calls give 0, 1, 2 and then 0 again. A call without the focus copies nothing
// and puts the cycle back at the start.
std::string TCicloEnderecos::Avancar(TPedidoCabecalho& cab, const std::vector<TEnderecoRegistrado>& lista,
                                     bool listaTemFoco) {
    if (lista.empty()) return {};
    if (!listaTemFoco) {
        posicao = 0;
        return {};
    }
    // Tested before the access, not after the increment, so a list that became shorter since the
    // last call is covered too.
    if (posicao >= lista.size()) posicao = 0;
    const TEnderecoRegistrado& e = lista[posicao];
    CopiarEnderecoSelecionado(cab, e);
    ++posicao;
    return e.descricao;
}

// The country is not part of the text, and a number of zero is handed over as "0".
std::string TextoEnderecoRegistrado(const TEnderecoRegistrado& e) {
    return core::TFormatador::FormatarEndereco(e.aendereco, std::to_string(e.nnumero), e.abairro, e.acidade,
                                               e.codMunicipio, e.auf, e.acep, e.apontoReferencia);
}

// The window lives until this function returns, so it stays open for the whole sending. Without
// abrir, or when it gives no window, the delivery is sent with no progress shown.
bool EnviarEntregaComProgresso(brevanto::IRendivaServicos& servico, std::int32_t pedidoId,
                               const std::function<std::unique_ptr<IJanelaProgresso>(const std::string&)>& abrir,
                               std::int64_t& transacao) {
    std::unique_ptr<IJanelaProgresso> janela = abrir ? abrir("Enviando a entrega...") : nullptr;
    return EnviarEntregaPlataforma(
        servico, pedidoId,
        [&janela](const std::string& texto) {
            if (janela) janela->Mensagem(texto);
        },
        transacao);
}

bool EnviarEntregaPlataforma(brevanto::IRendivaServicos& servico, std::int32_t pedidoId,
                             const std::function<void(const std::string&)>& progresso, std::int64_t& transacao) {
    servico.SetOnMensagem(progresso);
    // The destructor unhooks the callback on return and on an exception alike. Otherwise the
    // service would keep a callback that refers to the caller's window after it is gone.
    struct TDesligar {
        brevanto::IRendivaServicos& s;
        ~TDesligar() { s.SetOnMensagem({}); }
    } desligar{servico};
    // Cleared before the call, so a number from an earlier sending is not taken for this one.
    transacao = 0;
    return servico.EnviarEntrega(pedidoId, transacao);
}

}  // namespace roderad
