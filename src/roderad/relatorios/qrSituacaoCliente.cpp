/*
 * Builds a customer's situation as a text report: each section method runs its own query and
 * appends fixed-width lines to one list, which MontarTexto moves into the report's string band.
 * Linhas sets the order of the sections and leaves out those the user has no permission for. The
 * helpers at the top open the queries and turn null values into empty text or zero, so the
 * sections can format without checks. CodCliente must be set before the report is shown, since
 * every query is bound to it. Section headings start with an h1 mark and column titles with a b
 * mark, and the widths in a title line must match those of its data lines.
 */
#include "qrSituacaoCliente.h"

#include <QCoreApplication>

#include <utility>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uConsultas.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uFormatador.h"
#include "ov_api/uPermissoes.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"

namespace roderad {

namespace {

using brevanto::IConsulta;

// Returns the query already open, with the customer's code bound to the one named parameter. The
// statement is set before the parameter is looked up, because the parameters come from the SQL
// text. A missing database or transaction raises here, before any query is made.
std::shared_ptr<IConsulta> Consulta(const TAmbienteSituacaoCliente& a, std::initializer_list<std::string> linhas,
                                    int cliente, const char* parametro) {
    if (!a.database || !a.transacao)
        throw core::EOperacaoInvalida("Situação do cliente sem banco de dados ou transação");
    auto q = std::make_shared<brevanto::TConsulta>(a.database, a.transacao);
    db::TSQLStrings sql;
    for (const auto& l : linhas) sql.Add(l);
    q->SetSQL(sql);
    q->Params().ParamByName(parametro).SetValue(rtl::Variant(cliente));
    q->Open();
    return q;
}

// Tests for null and for an unassigned value, as a variant can be either; both print as empty
// text.
std::string Txt(IConsulta& q, std::string_view campo) {
    const rtl::Variant v = q.GetFieldValue(campo);
    return v.IsNull() || v.IsEmpty() ? std::string() : rtl::VarToStr(v);
}

// Null becomes 0, which the totals rely on: an SQL sum over no rows is null and has to print as
// 0.00.
double Num(IConsulta& q, std::string_view campo) {
    const rtl::Variant v = q.GetFieldValue(campo);
    return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble();
}

int Int(IConsulta& q, std::string_view campo) {
    const rtl::Variant v = q.GetFieldValue(campo);
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger();
}

// A null date gives an empty text rather than a formatted zero date.
std::string Data(IConsulta& q, std::string_view campo) {
    // The date format read once for every date of the report.
    static const rtl::TCompiledDateFormat formato("dd/mm/yyyy");
    const rtl::Variant v = q.GetFieldValue(campo);
    std::string r;
    if (!v.IsNull() && !v.IsEmpty()) formato.AppendTo(r, v.AsDateTime());
    return r;
}

// The value is trimmed because a fixed-length column comes back padded with blanks. Null and
// whatever is not "T" print as "Não".
std::string SimNao(IConsulta& q, std::string_view campo) { return rtl::Trim(Txt(q, campo)) == "T" ? "Sim" : "Não"; }

// Text made only of blanks counts as empty.
bool Vazio(const std::string& s) { return rtl::Trim(s).empty(); }

// Joins the items with quote, comma, quote and leaves the outer quotes to the caller: the items A
// and B give A','B, and the caller's (' and ') complete ('A','B'). The items go into the SQL as
// they are, so they must be constants without quotes, never user input.
std::string Lista(std::initializer_list<std::string> itens) {
    std::string r;
    for (const auto& i : itens) r += (r.empty() ? "" : "','") + i;
    return r;
}

}  // namespace

namespace {

// Hands the base the same database, transaction and header settings, so the report and its section
// queries work on the same connection.
TAmbienteRelatorio AmbienteDoRelatorio(const TAmbienteSituacaoCliente& a) {
    TAmbienteRelatorio r;
    r.database = a.database;
    r.transacao = a.transacao;
    r.cabecalho = a.cabecalho;
    return r;
}

}  // namespace

// The base is initialised before a_, so ambiente is read there while still whole and only then
// moved. Swapping to a move in the base call would leave a_ with an emptied object.
TqrSituacaoCliente::TqrSituacaoCliente(TAmbienteSituacaoCliente ambiente)
    : TqrCustomRelatorioTextual(AmbienteDoRelatorio(ambiente)), a_(std::move(ambiente)) {
    Name = "qrSituacaoCliente";
    SetTamanhoFonte(7);
    SetTamanhoFonteTitulo(8);
    // The four footer controls have different classes, so the casts bring them to the common base
    // that one list can hold.
    for (auto* c :
         {static_cast<report::TQRPrintable*>(&QRLabel15), static_cast<report::TQRPrintable*>(&QRLabel2),
          static_cast<report::TQRPrintable*>(&QRSysData2), static_cast<report::TQRPrintable*>(&qrlVersaoSistema)})
        c->Font.Size = 7;
    // Pode reads this member and not a_, so a change to Permissoes after construction is what
    // takes effect.
    Permissoes = a_.permissoes;
}

TqrSituacaoCliente::~TqrSituacaoCliente() = default;

// The customer's code is set after construction, which is why the constructor runs no query. The
// report is freed before the pending events run.
void TqrSituacaoCliente::Executar(const TAmbienteSituacaoCliente& ambiente, int codCliente) {
    auto r = std::make_unique<TqrSituacaoCliente>(ambiente);
    r->CodCliente = codCliente;
    r->Titulo = "SITUAÇÃO DO CLIENTE";
    r->ReportTitle = rtl::Format("Situação do Cliente %.6d", codCliente);
    r->Visualizar();
    r.reset();
    QCoreApplication::processEvents();
}

bool TqrSituacaoCliente::Pode(const char* chave) const { return core::HasPermission(Permissoes, chave); }

// The inherited step comes first and may open qryDados, so the query is closed before its
// statement is replaced. It is opened again here with the customer's row as the single master row,
// while the printed text comes from the sections.
void TqrSituacaoCliente::qrGenericoBeforePrint(bool& imprimir) {
    TqrCustomRelatorioTextual::qrGenericoBeforePrint(imprimir);
    // The report's single master row is the customer's.
    qryDados.Close();
    qryDados.SetSQLText("select * from cliente where acodcliente = :acodcliente");
    qryDados.ParamByName("acodcliente").SetValue(rtl::Variant(CodCliente));
    qryDados.Open();
}

// Appends to the band's items without clearing them, so a second call on the same report would
// repeat the text. The lines are moved, not copied, out of the temporary list.
void TqrSituacaoCliente::MontarTexto() {
    for (auto& l : Linhas()) qrsStringsBand.Items.push_back(std::move(l));
}

// DadosCliente goes first because it raises when the customer does not exist, which stops the
// other queries from running. The other sections append nothing, not even a heading, when they
// have no rows. One permission, ABA_FINAC_STCLI, governs three sections that are not next to each
// other.
std::vector<std::string> TqrSituacaoCliente::Linhas() {
    std::vector<std::string> l;
    DadosCliente(l);
    DadosConta(l);
    if (Pode("ABA_FINAC_STCLI")) ResumoTitulos(l);
    if (Pode("ABA_FINAC_STCLI")) SituacaoFinanceira(l);
    MediaQuatroMeses(l);
    MaiorMenor(l);
    Historico(l);
    if (Pode("ABA_CP_FP_STCLI")) ComprasPorForma(l);
    if (Pode("ABA_FINAC_STCLI")) TitulosEmAtraso(l);
    PedidosPendentes(l);
    return l;
}

// The left joins keep a customer who has no carrier or salesperson; those names then come back
// null and print empty.
void TqrSituacaoCliente::DadosCliente(std::vector<std::string>& l) {
    auto q =
        Consulta(a_,
                 {"select c.*, f.arazaosocial, v.anome nome_vendedor from cliente c ",
                  " left join fornecedor f on (c.transportadora_id = f.acodfornecedor) ",
                  " left join vendedores v on (c.vendedor_id = v.acodvendedor) ", "where acodcliente = :cliente_id"},
                 CodCliente, "cliente_id");
    if (q->IsEmpty()) throw core::ERecNotFoundError("Cliente não localizado ou não cadastrado.");
    IConsulta& c = *q;
    l.push_back("<h1>Dados do Cliente");
    l.push_back(rtl::Format("  Cliente      : %.6d - %s              Apelido: %s", Int(c, "acodcliente"),
                            Txt(c, "anome"), Txt(c, "aapelido")));
    // Each part brings its own separator, so a missing part in the middle leaves no gap. Street
    // "Rua A", number 10, district "Centro", city "Recife", state "PE" and postcode 50000 give
    // "Rua A, 10, Centro - Recife - PE, 50000". A number of 0 or null is left out.
    std::string endereco;
    if (!Vazio(Txt(c, "aendereco"))) {
        endereco += Txt(c, "aendereco");
        if (Int(c, "nnumero") > 0) endereco += ", " + std::to_string(Int(c, "nnumero"));
        endereco += ", ";
    }
    if (!Vazio(Txt(c, "abairro"))) endereco += Txt(c, "abairro") + " - ";
    if (!Vazio(Txt(c, "acidade"))) endereco += Txt(c, "acidade") + " - ";
    if (!Vazio(Txt(c, "auf"))) endereco += Txt(c, "auf") + ", ";
    if (!Vazio(Txt(c, "acep"))) endereco += Txt(c, "acep");
    l.push_back("  Endereço     : " + endereco);
    // Phone numbers only for users allowed to see them.
    const bool fones = Pode("VER_FONECEL_CLI");
    // Without the permission the labels still print, with blanks in place of the numbers, so the
    // layout is the same for every user. A format such as %-30.30s both pads and cuts to 30.
    l.push_back(rtl::Format("  Fone         : %-30.30s             Fax: %-30.30s Celular: %-40.40s",
                            fones ? Txt(c, "afone") : std::string(), fones ? Txt(c, "afax") : std::string(),
                            fones ? Txt(c, "acelular") : std::string()));
    l.push_back(rtl::Format("  E-Mail       : %-30.30s     E-Mail NF-e: %-40.40s    Site: %-40.40s ", Txt(c, "aemail"),
                            Txt(c, "email_nfe"), Txt(c, "asite")));
    // An empty number bypasses the mask and prints as a blank column.
    const std::string cnpj = Txt(c, "acgc");
    const std::string cpf = Txt(c, "acpf");
    l.push_back(
        rtl::Format("  CNPJ         : %-20.20s     IE: %-20.20s    CPF: %-20.20s RG: %-20.20s ",
                    cnpj.empty() ? std::string() : core::FormatMaskText("99.999.999/9999-99;0;_", cnpj), Txt(c, "acgf"),
                    cpf.empty() ? std::string() : core::FormatMaskText("999.999.999-99;0;_", cpf), Txt(c, "arg")));
    l.push_back(rtl::Format("  Data Nasc.   : %-40.40s   Data Cadastro: %-40.40s", Data(c, "dnascimento"),
                            Data(c, "dcadastro")));
    // Both codes are trimmed before they are compared, since a padded "N " would match none of the
    // cases. An unknown code prints blank, whereas in the person type everything other than "F"
    // prints as "Jurídica".
    const std::string tipoCadastro = rtl::Trim(Txt(c, "tipo_cadastro"));
    const std::string classe = rtl::Trim(Txt(c, "classe_abc"));
    l.push_back(rtl::Format("  Tipo         : %-40.40s   Tipo Cadastro: %-30.30s Tabela de Preços: %-31.31s",
                            std::string(rtl::Trim(Txt(c, "atipo")) == "F" ? "Física" : "Jurídica"),
                            std::string(tipoCadastro == "N"   ? "Normal"
                                        : tipoCadastro == "C" ? "Convênio"
                                        : tipoCadastro == "Q" ? "Cheque"
                                                              : ""),
                            std::string(classe == "A"   ? "Preço A"
                                        : classe == "B" ? "Preço B"
                                        : classe == "C" ? "Preço de Varejo"
                                                        : "")));
    l.push_back(rtl::Format("  Órgão Público: %-40.40s   Inativo      : %-12.12s ", SimNao(c, "lorgao_pub"),
                            SimNao(c, "linativo")));
    const int vendedor = Int(c, "vendedor_id");
    const int transportadora = Int(c, "transportadora_id");
    // A code above 0 prints padded to five digits with its name, as in "00012 - Ana"; null or 0
    // leaves the column blank.
    l.push_back(rtl::Format(
        "  Vendedor     : %-40.40s   Transportador: %-60.60s",
        vendedor > 0 ? rtl::Format("%.5d", vendedor) + " - " + Txt(c, "nome_vendedor") : std::string(),
        transportadora > 0 ? rtl::Format("%.5d", transportadora) + " - " + Txt(c, "arazaosocial") : std::string()));
    // Appended without a width, so the remark is not cut.
    l.push_back("  Observações  : " + Txt(c, "observacoes"));
}

// The available balance is worked out in the statement as limit minus saldo: a limit of 1000 and a
// saldo of 300 give 700. If either is null the difference is null too and prints as 0.00. There is
// no loop: one row is printed.
void TqrSituacaoCliente::DadosConta(std::vector<std::string>& l) {
    auto q = Consulta(a_,
                      {"select nome, saldo, limite, (limite - saldo) saldo_disponivel, ",
                       " check_limite, datacriacao, data_ult_mov, permite_saldo_negat, bloqueada, motivo ",
                       "from contas ", "where cliente_id = :cliente_id "},
                      CodCliente, "cliente_id");
    if (q->IsEmpty()) return;
    IConsulta& c = *q;
    l.push_back("");
    l.push_back("<h1>Dados da Conta");
    l.push_back(rtl::Format("<b>  %-17.17s %12.12s %12.12s %12.12s %10.10s %-10.10s %-13.13s %-5.5s %-28.28s", "Nome",
                            "Saldo", "Limite", "Saldo Disp.", "Checa Lim", "Dt Criação", "Perm Sdo Neg.", "Bloq.",
                            "Motivo"));
    l.push_back(
        "  ----------------- ------------ ------------ ------------ ---------- ---------- ------------- ----- "
        "----------------------------");
    l.push_back(rtl::Format("  %-17.17s %12.2n %12.2n %12.2n %10.10s %-10.10s %13.13s %5.5s %28.28s", Txt(c, "nome"),
                            Num(c, "saldo"), Num(c, "limite"), Num(c, "saldo_disponivel"), Txt(c, "check_limite"),
                            Data(c, "datacriacao"), Txt(c, "permite_saldo_negat"), Txt(c, "bloqueada"),
                            Txt(c, "motivo")));
}

void TqrSituacaoCliente::ResumoTitulos(std::vector<std::string>& l) {
    struct Linha {
        const char* rotulo;
        const char* sql;
    };
    // Paid titles (status 'B') are split by comparing the due date with the payment date; payment
    // on the due date itself counts as in time, and a row lacking either date falls in neither
    // group. Paid groups add up valor_pago, the open one valor_nominal. The parameter name must
    // stay acodcliente in all three statements, because the loop binds it by that name.
    const Linha linhas[] = {
        {"Pagos em dia:",
         "select count(*) as qtd, sum(valor_pago) as valor from contasreceber where (cliente_id = :acodcliente) and   "
         "(status = 'B') and   (data_vencto_real >= data_pgto) "},
        {"Pagos com Atraso:",
         "select count(*) as qtd, sum(valor_pago) as valor from contasreceber where (cliente_id = :acodcliente) and   "
         "(status = 'B') and   (data_vencto_real < data_pgto) "},
        {"Títulos à Vencer:",
         "select count(*) as qtd, sum(valor_nominal) as valor from contasreceber where (cliente_id = :acodcliente) "
         "and   (status = 'A') and   (data_vencto_real >= current_date) "},
    };
    // The lines are gathered apart so that the heading is written only if there is at least one.
    std::vector<std::string> feitas;
    for (const auto& li : linhas) {
        auto q = Consulta(a_, {li.sql}, CodCliente, "acodcliente");
        if (q->IsEmpty()) continue;
        // A count with no matching titles still returns a row: it prints as 00000 with a value of
        // 0.00. A count of 7 prints as 00007.
        feitas.push_back(rtl::Format("  %-20.20s %5.5s %12.2n", li.rotulo, rtl::FormatFloat("00000", Num(*q, "qtd")),
                                     Num(*q, "valor")));
    }
    if (feitas.empty()) return;
    l.push_back("");
    l.push_back("<h1>Resumo dos Títulos ");
    l.push_back("<b>                        Qtde        Valor");
    l.push_back("                       ----- ------------");
    l.insert(l.end(), feitas.begin(), feitas.end());
}

// The figures come from a stored procedure that is selected like a table, with the customer's code
// as its argument. Its columns slot1 to slot5 have no fixed titles; those come from the
// surroundings.
void TqrSituacaoCliente::SituacaoFinanceira(std::vector<std::string>& l) {
    auto q = Consulta(a_, {"select * from situacao_cliente_cr(:cliente_id)"}, CodCliente, "cliente_id");
    if (q->IsEmpty()) return;
    // Turns the slot number, counted from 1, into an index counted from 0: situacao(1) reads entry
    // 0 and situacao(5) entry 4. There is no bounds check, so situacoes must hold at least five
    // entries.
    auto situacao = [this](int i) { return a_.situacoes[static_cast<std::size_t>(i - 1)]; };
    const char* const k11 = "%-11.11s %-11.11s %-11.11s %-11.11s %-11.11s %-11.11s %-11.11s %-11.11s %-11.11s %-11.11s";
    l.push_back("");
    l.push_back("<h1>Situacao Financeira");
    l.push_back(rtl::Format(std::string("<b>  ") + k11, "Dias Atraso", "Em Atraso", "Em Protesto", "Em Advogado",
                            "Devolvidos", situacao(1), situacao(2), situacao(3), situacao(4), situacao(5)));
    // One blank here plus the blank that opens each group give the two-space indent of the other
    // lines; ten groups of eleven dashes match the ten columns.
    std::string regra = " ";
    for (int i = 0; i < 10; ++i) regra += " -----------";
    l.push_back(regra);
    IConsulta& c = *q;
    l.push_back(rtl::Format("  %11.11s %11.11s %11.11s %11.11s %11.11s %11.11s %11.11s %11.11s %11.11s %11.11s",
                            Txt(c, "dias_atraso"), Txt(c, "em_atraso"), Txt(c, "em_protesto"), Txt(c, "em_advogado"),
                            Txt(c, "devolvidos"), Txt(c, "slot1"), Txt(c, "slot2"), Txt(c, "slot3"), Txt(c, "slot4"),
                            Txt(c, "slot5")));
}

// Builds its query directly instead of through Consulta, since five parameters have to be bound;
// that is why the check for database and transaction is repeated. The statement is a plain
// aggregate and returns one row even for a customer without purchases, whose null sums print as
// 0.00.
void TqrSituacaoCliente::MediaQuatroMeses(std::vector<std::string>& l) {
    const rtl::TDateTime agora = rtl::Now();
    // AnoMes_1 is three months before now (the oldest), AnoMes_4 this month.
    rtl::TDateTime meses[4];
    // The offset i - 3 runs from -3 to 0: in June the four entries are March, April, May and June.
    // Now is read once above, so the months stay consistent even if the date changes meanwhile.
    for (int i = 0; i < 4; ++i) meses[i] = rtl::IncMonth(agora, i - 3);
    if (!a_.database || !a_.transacao)
        throw core::EOperacaoInvalida("Situação do cliente sem banco de dados ou transação");
    auto q = std::make_shared<brevanto::TConsulta>(a_.database, a_.transacao);
    db::TSQLStrings sql;
    const std::string soma =
        "  sum(case when substring(n.dvenda from 1 for 7) = :AnoMes_%d then n.valor_contabil "
        "else 0 end)";
    sql.Add("select");
    // Writes one column per month, from m_04 down to m_01, each with a trailing comma; the average
    // added next must therefore stay last in the list. The values are read by name later, so this
    // order does not affect the printed columns.
    for (int i = 4; i >= 1; --i) sql.Add(rtl::Format(soma, i) + rtl::Format(" m_%.2d,", i));
    // Always divides by 4, also when some months had no purchases: 400 bought in a single month
    // gives an average of 100. Each AnoMes name appears twice in the statement but is set once, by
    // name.
    sql.Add(
        "  (sum(case when substring(n.dvenda from 1 for 7) in (:AnoMes_4, :AnoMes_3, :AnoMes_2, :AnoMes_1) "
        "then n.valor_contabil else 0 end)) / 4 media");
    sql.Add("from notas n");
    sql.Add("  inner join tipos_nota tn on(n.tipo_nota_id = tn.id)");
    sql.Add("where");
    sql.Add("  n.acodcliente = :acodcliente and atipo = '01' and n.tipo = 'S'");
    sql.Add("  and n.astatus in ('" +
            Lista({brevanto::TStatusDocFiscal::Regular(), brevanto::TStatusDocFiscal::RegularExtemporaneo()}) + "')");
    sql.Add("order by 1 desc");
    q->SetSQL(sql);
    // AnoMes_1 receives meses[0], the oldest month. The year-month text has seven characters, the
    // same form as the first seven of the sale date in the statement, so the two can be compared
    // as strings.
    for (int i = 1; i <= 4; ++i)
        q->Params()
            .ParamByName(rtl::Format("AnoMes_%d", i))
            .SetValue(rtl::Variant(rtl::FormatDateTime("yyyy-mm", meses[i - 1])));
    q->Params().ParamByName("acodcliente").SetValue(rtl::Variant(CodCliente));
    q->Open();
    if (q->IsEmpty()) return;
    IConsulta& c = *q;
    l.push_back("");
    l.push_back("<h1>Média de Compra (Últimos 4 meses)");
    l.push_back(rtl::Format("<b>  %12.12s %12.12s %12.12s %12.12s %12.12s ", rtl::FormatDateTime("mmm/yy", meses[0]),
                            rtl::FormatDateTime("mmm/yy", meses[1]), rtl::FormatDateTime("mmm/yy", meses[2]),
                            rtl::FormatDateTime("mmm/yy", meses[3]), "Média"));
    l.push_back("  ------------ ------------ ------------ ------------ ------------");
    // m_01 belongs to meses[0], so the values run from the oldest month to the current one, as in
    // the titles above.
    l.push_back(rtl::Format("  %12.2n %12.2n %12.2n %12.2n %12.2n", Num(c, "m_01"), Num(c, "m_02"), Num(c, "m_03"),
                            Num(c, "m_04"), Num(c, "media")));
}

// Aggregates over the customer's notes of type '01' with no limit on dates, unlike the four-month
// section. With no notes the row still comes back, with nulls that print as 0.00.
void TqrSituacaoCliente::MaiorMenor(std::vector<std::string>& l) {
    auto q =
        Consulta(a_,
                 {"select max(valor_contabil) as maior,   min(valor_contabil) as menor,  avg(valor_contabil) as "
                  "media,   sum(valor_contabil) as total from notas n inner join tipos_nota t on (n.tipo_nota_id = "
                  "t.id) where (acodcliente = :acodcliente) and (t.atipo = '01')"},
                 CodCliente, "acodcliente");
    if (q->IsEmpty()) return;
    IConsulta& c = *q;
    l.push_back("");
    l.push_back("<h1>Média de Compras (Maior x Menor)");
    l.push_back(rtl::Format("<b>  %12.12s %12.12s %12.12s %12.12s", "Maior", "Menor", "Média", "Total"));
    l.push_back("  ------------ ------------ ------------ ------------");
    l.push_back(rtl::Format("  %12.2n %12.2n %12.2n %12.2n", Num(c, "maior"), Num(c, "menor"), Num(c, "media"),
                            Num(c, "total")));
}

void TqrSituacaoCliente::Historico(std::vector<std::string>& l) {
    using brevanto::TModelosDocFiscal;
    using brevanto::TStatusDocFiscal;
    // The row limit is written into the statement as a number; together with the descending sale
    // date it keeps the most recent purchases. Only that line goes through Format, so a percent
    // sign in the others would be harmless. The condition on tn.atipo drops notes without a
    // matching type, although the join is a left one. A model outside the five cases has a null
    // description and prints blank.
    auto q = Consulta(
        a_,
        {"/* Historico de Compras */",
         rtl::Format("select first %d n.id, n.documento, n.dvenda, n.valor_contabil, n.modelo, ", LimiteHistorico()),
         "  case n.modelo ", "    when '" + TModelosDocFiscal::NFModelo1() + "'  then 'NF1 - Nota Fiscal - Modelo 1' ",
         "    when '" + TModelosDocFiscal::NFConsumidor() + "' then 'NFVC - Nota Fiscal ao Consumidor' ",
         "    when '" + TModelosDocFiscal::CupomFiscal() + "'  then 'ECF - Cupom Fiscal' ",
         "    when '" + TModelosDocFiscal::NFe() + "'  then 'NF-e - Nota Fiscal Eletrônica' ",
         "    when '" + TModelosDocFiscal::Romaneio() + "'  then 'R - Romaneio' ", "  end desc_modelo ",
         "from notas n left join tipos_nota tn on (n.tipo_nota_id = tn.id) ",
         "where n.acodcliente = :cliente_id  and tn.atipo = '" + brevanto::TTiposDocFiscal::Venda() +
             "' /* apenas venda */ ",
         "  and n.astatus not in ('" +
             Lista({TStatusDocFiscal::Cancelado(), TStatusDocFiscal::CanceladoExtemporaneo(),
                    TStatusDocFiscal::Denegado()}) +
             "') /* as canceladas não entram */ ",
         "order by n.dvenda desc "},
        CodCliente, "cliente_id");
    if (q->IsEmpty()) return;
    l.push_back("");
    l.push_back("<h1>Histórico de Compras - Últimas 10 Compras");
    l.push_back(rtl::Format("<b>  %-10.10s %-10.10s %-40.40s %12.12s", "Documento", "Data", "Modelo", "Valor"));
    l.push_back("  ---------- ---------- ---------------------------------------- ------------");
    for (q->First(); !q->Eof(); q->Next())
        l.push_back(rtl::Format("  %-10.10s %-10.10s %-40.40s %12.2n", Txt(*q, "documento"), Data(*q, "dvenda"),
                                rtl::TrimRight(Txt(*q, "desc_modelo")), Num(*q, "valor_contabil")));
}

// Runs two statements, one for the lines per form and one for the total. Both must keep the same
// conditions on note type, status, payment form and a positive payment value, or the total would
// cover different notes than the lines; the shared strings venda and regulares help to keep them
// equal.
void TqrSituacaoCliente::ComprasPorForma(std::vector<std::string>& l) {
    const std::string regulares =
        Lista({brevanto::TStatusDocFiscal::Regular(), brevanto::TStatusDocFiscal::RegularExtemporaneo()});
    const std::string venda = brevanto::TTiposDocFiscal::Venda();
    auto q = Consulta(
        a_,
        {"select fp.descricao, sum(valor_contabil) as total from formas_pgto fp ",
         "  inner join notas_pgtos np on (np.pgto_id = fp.codigo) ", "  inner join notas n on (n.id = np.nota_id) ",
         "  inner join tipos_nota t on (n.tipo_nota_id = t.id) ",
         "where (np.pgto_id <> '80') and (acodcliente = :cliente_id) and (t.atipo = '" + venda +
             "') and (n.astatus in ('" + regulares + "')) ",
         "  and np.valor > 0 ", "group by descricao"},
        CodCliente, "cliente_id");
    if (q->IsEmpty()) return;
    l.push_back("");
    l.push_back("<h1>Compras por Formas de Pagamento");
    l.push_back(rtl::Format("<b>  %-30.30s %12.12s", "Descrição", "Valor"));
    l.push_back("  ------------------------------ ------------");
    for (q->First(); !q->Eof(); q->Next())
        l.push_back(rtl::Format("  %-30.30s %12.2n", Txt(*q, "descricao"), Num(*q, "total")));
    // A note paid in several forms appears under each of them; the total counts
    // each note once.
    auto t = Consulta(
        a_,
        {"select sum(n.valor_contabil) as total from notas n ", "  inner join tipos_nota t on (n.tipo_nota_id = t.id) ",
         "where (acodcliente = :cliente_id) and (t.atipo = '" + venda + "') and (n.astatus in ('" + regulares + "')) ",
         "  and exists(select 1 from notas_pgtos np where np.nota_id = n.id and np.pgto_id <> '80' and "
         "np.valor > 0)"},
        CodCliente, "cliente_id");
    l.push_back(rtl::Format("  %-30.30s %12.12s", "", "------------"));
    // A null sum prints as 0.00, through Num.
    l.push_back(rtl::Format("<b>  %-30.30s %12.2n", "Total", t->IsEmpty() ? 0.0 : Num(*t, "total")));
}

// Lists open titles (status 'A') whose due date is before today; one due today is not included.
// Firebird reads 'today' as the current date. The left joins keep titles that have no category,
// note or order, and the missing values print as blank or zero.
void TqrSituacaoCliente::TitulosEmAtraso(std::vector<std::string>& l) {
    auto q = Consulta(a_,
                      {"select cr.id, cr.documento, cr.desdobramento, cr.cliente_id, ",
                       " c.anome nome, cr.data_emissao, cr.data_vencto, cr.data_pgto, cr.valor_nominal, ",
                       " cr.valor_pago, cr.status, cr.situacao, cr.tipo_doc, ct.adescricao as categoria, ",
                       " n.documento num_nf, p.numero, venda_id, cr.observacao, cr.nosso_numero, ",
                       " c.anome ||'  '|| coalesce(c.afone, '') nome_fone, cr.desconto, cr.juros, cr.multa ",
                       "from contasreceber cr ", " left join cliente e on (cr.emit_chq_id = e.acodcliente) ",
                       " left join categoria ct on (cr.categoria_id = ct.acodcategoria) ",
                       " left join cliente c on (cr.cliente_id = c.acodcliente) ",
                       " left join notas n on (cr.venda_id = n.id and cr.acodempresa = n.acodempresa) ",
                       " left join pedidos p on (p.id = cr.pedido_id and n.acodempresa = p.acodempresa) ",
                       "where cr.cliente_id = :cliente_id and cr.status = 'A' and cr.data_vencto < 'today' "},
                      CodCliente, "cliente_id");
    if (q->IsEmpty()) return;
    l.push_back("");
    l.push_back("<h1>Titulos em atraso");
    l.push_back(rtl::Format("<b>  %-16.16s %-5.5s %-41.41s %-10.10s %-10.10s %10.10s %9.9s %11.11s", "No. Doc.",
                            "Parc.", "Cliente", "Emissão", "Vencto.", "Valor", "No. NF", "No. Pedido"));
    l.push_back(
        "  ---------------- ----- ----------------------------------------- ---------- ---------- ---------- "
        "--------- -----------");
    // The customer column is put together from a five-digit code, a dash and 35 characters of
    // name: 5 + 1 + 35 = 41, the width of its title. The order number is padded with zeros to fill
    // its 11, so a title without an order shows eleven zeros.
    for (q->First(); !q->Eof(); q->Next())
        l.push_back(rtl::Format("  %-16.16s %5.5s %.5d-%-35.35s %-10.10s %-10.10s %10.2n %9.9s %.11d",
                                Txt(*q, "documento"), Txt(*q, "desdobramento"), Int(*q, "cliente_id"), Txt(*q, "nome"),
                                Data(*q, "data_emissao"), Data(*q, "data_vencto"), Num(*q, "valor_nominal"),
                                Txt(*q, "num_nf"), Int(*q, "numero")));
}

// Takes orders in status A, P or I, newest first. The left joins keep orders without a salesperson
// or payment form, and a type outside the listed cases prints blank.
void TqrSituacaoCliente::PedidosPendentes(std::vector<std::string>& l) {
    // A merged order is listed once: no join on the merge table.
    auto q =
        Consulta(a_,
                 {"select p.id pedido_id, p.numero, p.status, ", " p.nomecliente, p.dataemissao, case p.tipo ",
                  " when 'V' then 'DAV' ", " when 'P' then 'PV' ", " when 'O' then 'ORC PED' ",
                  " when 'X' then 'ORC SERV' ", " when 'R' then 'OS SERV' ", " when 'S' then 'OS PED' end desc_tipo, ",
                  " p.status, v.aapelido, p.valorpedido, p.formapgto, p.cliente_id, ",
                  "p.acodbanco, p.observacao, p.lfaturado, f.descricao desc_pgto, p.tipo ",
                  "from pedidos p left join vendedores v on (p.vendedor_id = v.acodvendedor) ",
                  " left join formas_pgto f on (p.formapgto = f.codigo) ", "where p.status in ('A', 'P', 'I') ",
                  " and p.cliente_id = :cliente_id ", "order by p.dataemissao desc"},
                 CodCliente, "cliente_id");
    if (q->IsEmpty()) return;
    l.push_back("");
    l.push_back("<h1>Roderad Pendentes");
    l.push_back(rtl::Format("<b>  %-4.4s %-11.11s %-35.35s %-13.13s %-10.10s %12.12s %-15.15s %-15.15s ", "Tipo",
                            "Número", "Nome", "Vendedor", "Data", "Valor", "Status", "Forma de Pgto"));
    l.push_back(
        "  ---- ----------- ----------------------------------- ------------- ---------- ------------ "
        "--------------- ---------------");
    // The type is cut to its four-character column, so "OS SERV" prints as "OS S" and "OS PED" as
    // "OS P". The status code is trimmed before it is turned into its short description, as the
    // column may come back padded.
    for (q->First(); !q->Eof(); q->Next())
        l.push_back(rtl::Format("  %-4.4s %.11d %-35.35s %-13.13s %10.10s %12.2n %-15.15s %-15.15s ",
                                Txt(*q, "desc_tipo"), Int(*q, "numero"), Txt(*q, "nomecliente"), Txt(*q, "aapelido"),
                                Data(*q, "dataemissao"), Num(*q, "valorpedido"),
                                brevanto::TBaseRoderad::DescricaoAbreviadaDoStatus(rtl::Trim(Txt(*q, "status"))),
                                Txt(*q, "desc_pgto")));
}

}  // namespace roderad
