/*
 * Saves the order held by an editor: header, delivery address, items, history, picking queue,
 * reservations and system log, all in one transaction. Salvar drives the sequence; the helpers
 * work on the transaction they are given and leave the commit to it. The state of each row in the
 * document decides whether it is inserted, updated, deleted or left alone, and its original values
 * decide which history lines are written. After a failure the transaction is rolled back and the
 * header restored, so the user can try again. The document is told that it was saved only after
 * the commit.
 */
#include "uSalvamentoPedido.h"
#include <cmath>

#include "brevanto/dmConnection.h"
#include "brevanto/dmRoderad.h"
#include "brevanto/dmRoderad_Items.h"
#include "brevanto/uSequencias.h"
#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uLogSistema.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uEditorPedido.h"
#include "uExceptions.h"

namespace roderad {

namespace {

rtl::Variant Opcional(const std::optional<std::int32_t>& v) { return v ? rtl::Variant(*v) : rtl::Variant::Null(); }

// Copies the header into the current row of the business object. c.ID must already have a value,
// so Salvar draws the id of a new order before calling this.
void EscreverCabecalho(brevanto::TRoderad& pedido, const TPedidoCabecalho& c) {
    pedido.SetID(*c.ID);
    pedido.SetNUMERO(c.NUMERO);
    pedido.SetTipo(c.TIPO);
    pedido.SetStatus(c.STATUS);
    pedido.SetAcodempresa(c.ACODEMPRESA);
    pedido.SetEstacao_ID(c.ESTACAO_ID);
    pedido.SetAcodusuario(c.ACODUSUARIO.value_or(0));
    pedido.SetCliente_ID(Opcional(c.CLIENTE_ID));
    pedido.SetNomeCliente(c.NOMECLIENTE);
    pedido.SetVendedor_id(Opcional(c.VENDEDOR_ID));
    // Without a date the setter isn't called, so an edited order keeps the date already in its
    // row.
    if (c.DATAEMISSAO) pedido.SetDataemissao(*c.DATAEMISSAO);
    pedido.SetFormaPgto(c.FORMAPGTO);
    pedido.SetValorPedido(c.VALORPEDIDO);
    pedido.SetNvalorbruto(c.NVALORBRUTO);
    pedido.SetNvalordescit(c.NVALORDESCIT);
    pedido.SetNvalordesc(c.NVALORDESC);
    pedido.SetPercentualDesconto(c.PERCENTUALDESCONTO);
    pedido.SetNVALORACRES(c.NVALORACRES);
    pedido.SetNValor_Ent(c.NVALOR_ENT);
    pedido.SetVr_Frete(c.VR_FRETE);
    pedido.SetNvaloripi(c.NVALORIPI);
    pedido.SetPESO_BRUTO(c.PESO_BRUTO);
    pedido.SetPESO_LIQ(c.PESO_LIQ);
    pedido.SetLfaturado(c.LFATURADO == "T");
    pedido.FieldByName("limpresso").SetAsString(c.LIMPRESSO.empty() ? "F" : c.LIMPRESSO);
    pedido.FieldByName("cod_tabela_preco").SetAsString(c.COD_TABELA_PRECO);
    pedido.FieldByName("tipo_entrega").SetAsString(c.TIPO_ENTREGA);
}

// The order id comes as a parameter because the items of a new order get their PEDIDO_ID only
// after the commit.
void EscreverItem(brevanto::TRoderad_Items& itens, const TItemPedidoLinha& i, std::int32_t pedidoId) {
    itens.SetPedido_ID(pedidoId);
    itens.SetItem_ID(i.ITEM_ID);
    itens.SetAcodempresa(i.ACODEMPRESA);
    itens.SetProduto_ID(i.PRODUTO_ID);
    itens.SetDescr_Servico(i.DESCR_SERVICO);
    itens.SetQtde(i.QTDE);
    itens.SetValorUnit(i.VALORUNIT);
    itens.SetDesconto(i.DESCONTO);
    itens.SetVr_desconto(i.VR_DESCONTO);
    itens.SetAcrescimo_desconto(i.ACRESCIMO_DESCONTO);
    itens.SetQuant_atend(i.QUANT_ATEND);
    itens.SetNpercipi(i.NPERCIPI);
    itens.SetDatainclusao(i.DATAINCLUSAO);
    itens.SetStatus(i.STATUS);
    itens.SetAunidade(i.AUNIDADE);
    itens.SetAposicaoaliquota(i.APOSICAOALIQUOTA);
    itens.SetAlegendaaliquota(i.ALEGENDAALIQUOTA);
    itens.SetQtde_decimais_qtde(i.QTDE_DECIMAIS_QTDE);
    itens.SetQtde_decimais_valorunit(i.QTDE_DECIMAIS_VALORUNIT);
    itens.SetPrazo_entrega(i.PRAZO_ENTREGA);
    itens.FieldByName("motivo_cancelamento").SetAsString(i.MOTIVO_CANCELAMENTO);
}

// Product types "2" and "3" count as services, which get history lines but no picking-queue rows.
bool Servico(const TItemPedidoLinha& i) { return i.TIPOPRODUTO == "2" || i.TIPOPRODUTO == "3"; }

// GravarEndereco uses this both to search and to insert, so that an address stored with nulls is
// found again by the same empty fields.
rtl::Variant TextoOuNulo(const std::string& v) { return v.empty() ? rtl::Variant::Null() : rtl::Variant(v); }

// Text of blanks only gives an empty string. For "  Ana " the first kept position is 2 and the
// last is 4, so 4 - 2 + 1 = 3 characters remain.
std::string Trim(const std::string& v) {
    const auto a = v.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return v.substr(a, v.find_last_not_of(" \t\r\n") - a + 1);
}

// Every line gets its CR LF, the last one too.
std::string Juntar(const std::vector<std::string>& linhas) {
    std::string r;
    for (const auto& l : linhas) r += l + "\r\n";
    return r;
}

// The stored order as the till may have left it: invoiced or being settled.
void VerificarPedidoNoBanco(db::Database& database, db::Transaction& tx, std::int32_t id, bool fechando) {
    db::Statement& st = db::Open(database, tx, "select lfaturado, status from pedidos where id = :id", {{"id", id}});
    if (!st.Fetch()) throw core::EValidationError("Pedido não encontrado.");
    // Both values are taken before Close, while the fetched row is still there.
    const rtl::Variant lfaturado = st.Value(0);
    const rtl::Variant status = st.Value(1);
    st.Close();
    // While the order is being closed only its existence is checked; being invoiced or in status
    // "X" doesn't stop the save then.
    if (fechando) return;
    if (!lfaturado.IsNull() && lfaturado.AsString() == "T")
        throw core::EValidationError("Não é possivel alterar um pedido faturado.");
    if (!status.IsNull() && status.AsString() == "X")
        throw core::EValidationError("Não é possível alterar o pedido! Este Pedido está sendo faturado no caixa.");
}

// The checks of the header row before it is written.
void AntesGravarCabecalho(TEditorPedido& editor, db::Database& database, db::Transaction& tx) {
    // Called by Salvar just before the header is written, inside its try block, so a refusal here
    // also rolls back and restores the header. The values in memory are checked first and the
    // stored row after them.
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    if (editor.Documento().SomenteLeitura())
        throw core::EValidationError("Não é possível alterar um pedido somente leitura");
    if (c.STATUS == "C") throw core::EValidationError("Não é possível alterar um pedido já cancelado");
    if (c.STATUS == "B") throw core::EValidationError("Não é possível alterar um pedido que não esteja em aberto");
    if (c.STATUS == "X") throw core::EValidationError("O pedido está sendo baixado no caixa neste momento");
    // A new order has no id yet and so no stored row to compare with.
    if (c.ID) VerificarPedidoNoBanco(database, tx, *c.ID, editor.estado.FFechando);
}

// Without a payment method both parts are empty and the line ends in a bare "-".
std::string LinhaFormaPgto(TEditorPedido& editor, const char* formato) {
    const auto& f = editor.FormaPgto();
    return rtl::Format(formato, f ? f->codigo : std::string(), f ? f->descricao : std::string());
}

std::string NomeVendedor(TEditorPedido& editor) {
    return editor.Ambiente().nomeVendedor ? editor.Ambiente().nomeVendedor() : std::string();
}

// History lines of the header row, and for a new order its lock and its
// announcement in the picking queue.
void HistoricoCabecalho(TEditorPedido& editor, db::Database& database, db::Transaction& tx, bool novo) {
    TDocumentoPedido& documento = editor.Documento();
    const TPedidoCabecalho& c = documento.Cabecalho();
    const std::int32_t usuario = editor.Ambiente().usuarioCodigo;
    std::vector<std::string> linhas;
    if (novo) {
        linhas.push_back("LANÇAMENTO DE PEDIDO INICIADO");
        linhas.push_back(LinhaFormaPgto(editor, "FORMA DE PGTO: %s-%s"));
        // Codes are padded to three digits: salesperson 7 gives "VENDEDOR: 007-" and the name, and
        // no salesperson gives "VENDEDOR: 000-".
        linhas.push_back(rtl::Format("VENDEDOR: %.3d-%s", c.VENDEDOR_ID.value_or(0),
                                     c.VENDEDOR_ID ? NomeVendedor(editor) : std::string()));
        if (c.CORRETOR_ID) linhas.push_back(rtl::Format("CORRETOR: %.3d-%s", *c.CORRETOR_ID, c.NOME_CORRETOR));
        brevanto::TBaseRoderad::RegistrarHistorico(true, c.TIPO, *c.ID, Juntar(linhas), c.STATUS, usuario, tx);
        db::Run(database, tx, "update pedidos set bloqueado = 'T' where id = :id", {{"id", *c.ID}});
        // Quotes stay out of the picking queue. This row has a null item and quantity 0 because it
        // stands for the whole order; the items add their own rows through Fila.
        if (!editor.Politica().Orcamento())
            db::Run(database, tx,
                    "insert into tbl_itens_separacao (pedido_id, item_id, acodproduto, qtde, tipo, op_type, "
                    "processado, status) values (:pedido_id, null, null, 0, 'S', 'N', 'F', 'E')",
                    {{"pedido_id", *c.ID}});
        return;
    }
    // The header as it was before the changes; the comparisons below need it and are skipped when
    // there is none.
    const auto& anterior = documento.LinhaCabecalho().original;
    // When FFinalizado is set, status "P" writes " FINALIZADO" after the document name and any
    // other status " ALTERADO".
    if (editor.estado.FFinalizado)
        linhas.push_back(editor.Politica().NomeDocumento() + (c.STATUS == "P" ? " FINALIZADO" : " ALTERADO"));
    if (anterior) {
        if (anterior->FORMAPGTO != c.FORMAPGTO) {
            // A new payment method has the credit limit checked again, with the order total
            // rounded to a whole number: 150.40 is checked as 150, 150.50 as 151. The hook's
            // result isn't used, so it can refuse only by raising, which undoes the whole save.
            if (editor.Ambiente().verificarLimiteCredito)
                editor.Ambiente().verificarLimiteCredito(static_cast<double>(std::llround(c.VALORPEDIDO)));
            linhas.push_back(LinhaFormaPgto(editor, "FORMA DE PGTO ALTERADA: %s-%s"));
        }
        // The comparison is between optionals, so adding or removing a salesperson counts as a
        // change too. A removed one is written as "000-".
        if (anterior->VENDEDOR_ID != c.VENDEDOR_ID)
            linhas.push_back(rtl::Format("VENDEDOR ALTERADO: %.3d-%s", c.VENDEDOR_ID.value_or(0),
                                         c.VENDEDOR_ID ? NomeVendedor(editor) : std::string()));
        if (anterior->CORRETOR_ID != c.CORRETOR_ID)
            linhas.push_back(rtl::Format("CORRETOR ALTERADO: %.3d-%s", c.CORRETOR_ID.value_or(0),
                                         c.CORRETOR_ID ? c.NOME_CORRETOR : std::string()));
        // The line carries the previous customer: going from 12 to 30 writes "00012-" and the old
        // name. An order that had no customer before gets no line.
        if (anterior->CLIENTE_ID != c.CLIENTE_ID && anterior->CLIENTE_ID)
            linhas.push_back(rtl::Format("CLIENTE ALTERADO: %.5d-%s", *anterior->CLIENTE_ID, anterior->NOMECLIENTE));
    }
    // With no lines collected, no history record is made, so a header change outside these fields
    // passes without one unless FFinalizado is set.
    if (!linhas.empty())
        brevanto::TBaseRoderad::RegistrarHistorico(true, c.TIPO, *c.ID, Juntar(linhas), c.STATUS, usuario, tx);
}

// Adds a queue row that is not yet processed ('F'). HistoricoItem passes op "I" with tipo "S" for
// an inserted item, and "U" or "D" with tipo "E" for a changed or deleted one.
void Fila(db::Database& database, db::Transaction& tx, std::int32_t pedido, std::int32_t item,
          const std::string& produto, double qtde, const char* tipo, const char* op, const std::string& status) {
    db::Run(database, tx,
            "insert into tbl_itens_separacao (pedido_id, item_id, acodproduto, qtde, tipo, op_type, processado, "
            "status) values (:pedido_id, :item_id, :acodproduto, :qtde, :tipo, :op_type, 'F', :status)",
            {{"pedido_id", pedido},
             {"item_id", item},
             {"acodproduto", produto},
             {"qtde", qtde},
             {"tipo", std::string(tipo)},
             {"op_type", std::string(op)},
             {"status", status}});
}

// History and picking-queue rows of an item row, after it was written.
void HistoricoItem(TEditorPedido& editor, db::Database& database, db::Transaction& tx,
                   const TDocumentoPedido::TLinhaItem& linha, std::int32_t pedidoId) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    const std::int32_t usuario = editor.Ambiente().usuarioCodigo;
    const TItemPedidoLinha& i = linha.atual;
    const bool fila = !Servico(i) && !editor.Politica().Orcamento();
    auto historico = [&](const std::string& texto) {
        brevanto::TBaseRoderad::RegistrarHistorico(true, c.TIPO, pedidoId, texto, c.STATUS, usuario, tx);
    };
    switch (linha.estado) {
        case TEstadoLinha::Inalterada: break;
        case TEstadoLinha::Inserida:
            // Anything but "D" in ACRESCIMO_DESCONTO prints a plus sign before the amount. The
            // total is the net value worked out by the editor, not recalculated here.
            historico(rtl::Format("INCL. ITEM %.3d: %s %s %s x %.2n %s %.2n = %.2n", i.ITEM_ID, i.PRODUTO_ID,
                                  rtl::FloatToStr(i.QTDE), i.AUNIDADE, i.VALORUNIT,
                                  std::string(i.ACRESCIMO_DESCONTO == "D" ? "-" : "+"), i.VR_DESCONTO,
                                  editor.GetValorLiquidoItem(i)));
            // An item inserted in a status other than "E" gets its history line but no queue row.
            if (fila && i.STATUS == "E") Fila(database, tx, pedidoId, i.ITEM_ID, i.PRODUTO_ID, i.QTDE, "S", "I", i.STATUS);
            break;
        case TEstadoLinha::Modificada: {
            // If the original is missing the row is compared with itself, so no difference is
            // found and nothing is written.
            const TItemPedidoLinha& o = linha.original ? *linha.original : i;
            // This test and the quantity test below are independent, so one save can queue two
            // rows. An item going from status "E" to "F" and from 5 to 8 units queues 5 with
            // status "F" and then 8 with status "E".
            if (fila && o.STATUS == "E" && i.STATUS == "F")
                Fila(database, tx, pedidoId, o.ITEM_ID, o.PRODUTO_ID, o.QTDE, "E", "U", i.STATUS);
            if (o.QTDE != i.QTDE) {
                historico(rtl::Format("ALTERAÇÃO DO ITEM %.3d: QTDE ALTERADA DE %s PARA %s", i.ITEM_ID,
                                      rtl::FloatToStr(o.QTDE), rtl::FloatToStr(i.QTDE)));
                if (fila) Fila(database, tx, pedidoId, o.ITEM_ID, o.PRODUTO_ID, i.QTDE, "E", "U", o.STATUS);
            }
            // Written only when the item passes into "C", so later changes to a cancelled item
            // don't repeat the line.
            if (i.STATUS == "C" && o.STATUS != "C")
                historico(rtl::Format("CANCELAMENTO DO ITEM %.3d. Motivo: %s", i.ITEM_ID, i.MOTIVO_CANCELAMENTO));
            break;
        }
        case TEstadoLinha::Excluida: {
            const TItemPedidoLinha& o = linha.original ? *linha.original : i;
            historico(rtl::Format("EXCLUSÃO DO ITEM %.3d", o.ITEM_ID));
            // Salvar clears the item's queue rows before this call. In the opposite order the "D"
            // row would be deleted along with them.
            if (fila) Fila(database, tx, pedidoId, o.ITEM_ID, o.PRODUTO_ID, o.QTDE, "E", "D", o.STATUS);
            break;
        }
    }
}

}  // namespace

// Refuses an order that may not be saved by raising on the first failed check; it changes nothing
// itself. The status is read from the database instead of the editor, since it may have changed
// after the document was opened.
void TSalvamentoPedido::Validar(TEditorPedido& editor, db::Database& database, db::Transaction& tx,
                                bool finalizando) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    // A new document has no stored status, so "A" stands in for it and passes both status checks.
    std::string status = "A";
    if (c.ID && !editor.estado.FNovoDocumento) {
        const rtl::Variant v = db::ReadValue(database, tx, "select status from pedidos where id = :id", {{"id", *c.ID}});
        status = v.IsNull() ? std::string() : v.AsString();
    }
    if (status == "B" && !editor.estado.FFechando) throw core::EValidationError("Este Pedido já foi faturado no caixa!");
    // A caller that is finalising gets past this check with a cancelled order; Salvar passes false
    // and is stopped.
    if (!finalizando && status == "C") throw core::EValidationError("Não é possível salvar um pedido cancelado!");
    if (Trim(c.NOMECLIENTE).empty()) throw core::EValidationError("Nome de cliente inválido.");
    // A hook that isn't set skips its check. Its result isn't used, so it can refuse only by
    // raising.
    if (editor.Ambiente().verificarVendedorInformado) editor.Ambiente().verificarVendedorInformado();
    if (editor.Parametros().exigirCorretorPedido && editor.Ambiente().verificarCorretorInformado)
        editor.Ambiente().verificarCorretorInformado();
    if (!editor.Documento().TemItens()) throw core::EValidationError("Não é possível gravar um pedido sem itens.");
}

void TSalvamentoPedido::RegistrarLog(TEditorPedido& editor, db::Transaction& tx, bool finalizando) {
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    const std::string sigla = brevanto::TBaseRoderad::SiglaDoTipo(c.TIPO);
    // Customer 42 is written as "00042", and an order without a customer as "00000".
    const std::string cliente = rtl::FormatFloat("00000", c.CLIENTE_ID.value_or(0));
    const std::string valor = rtl::FormatFloat("#,###,##0.00", c.VALORPEDIDO);
    // Each entry collected in the editor gives one log line, with its description as "Obs.:"
    // unless that is blank. With no entries a plain save logs nothing, while a finalisation still
    // adds its own line below.
    for (const auto& [opcao, descricao] : editor.FLogSysTemp.Itens()) {
        const std::string obs = Trim(descricao).empty() ? std::string() : "Obs.: " + descricao;
        brevanto::GravarLogSistemaNaTransacao(
            rtl::Format("%s Nº %.10d %s, Cliente: %s - %s, Valor: %s %s", sigla, c.NUMERO,
                        std::string(finalizando ? "Finalizado" : "Salvo"), cliente, c.NOMECLIENTE, valor, obs),
            2, tx);
    }
    if (finalizando)
        brevanto::GravarLogSistemaNaTransacao(rtl::Format("%s Nº %.10d Finalizado, Cliente: %s - %s, Valor: %s", sigla,
                                                          c.NUMERO, cliente, c.NOMECLIENTE, valor),
                                              2, tx);
}

// Returns the id of the address row the order should point to: the present one when nothing needs
// storing, else a matching row, else a new one. a is the header being saved and o its original,
// null for a new order.
std::optional<std::int32_t> TSalvamentoPedido::GravarEndereco(db::Database& database, db::Transaction& tx,
                                                              brevanto::TConnection& conexao,
                                                              const TPedidoCabecalho& a,
                                                              const TPedidoCabecalho* o) {
    // The reference point isn't compared here, so changing it alone doesn't lead to another
    // address row. Without an original the address always counts as changed.
    const bool mudou = !o || a.AUF != o->AUF || a.AENDERECO != o->AENDERECO || a.ACIDADE != o->ACIDADE ||
                       a.ABAIRRO != o->ABAIRRO || a.ACEP != o->ACEP || a.NNUMERO != o->NNUMERO ||
                       a.COD_MUNICIPIO != o->COD_MUNICIPIO;
    const bool vazio = a.AUF.empty() && a.AENDERECO.empty() && a.ACIDADE.empty() && a.ABAIRRO.empty() &&
                       a.ACEP.empty() && a.NNUMERO == 0 && a.COD_MUNICIPIO.empty();
    // An unchanged or completely blank address keeps the id it came with. A changed reference
    // point is then written into the existing row, and because equal addresses share a row, every
    // order pointing to it sees the new text.
    if (!mudou || vazio) {
        if (o && a.END_ENTREGA_ID && a.APONTO_REFERENCIA != o->APONTO_REFERENCIA)
            db::Run(database, tx, "update enderecos set aponto_referencia = :aponto_referencia where id = :id",
                    {{"aponto_referencia", TextoOuNulo(a.APONTO_REFERENCIA)}, {"id", *a.END_ENTREGA_ID}});
        return a.END_ENTREGA_ID;
    }
    // "is not distinct from" treats two nulls as equal; with "=" a row with any null field would
    // never match, and each save of a changed address would insert another copy. The reference
    // point isn't part of the search, so a row found this way keeps its own.
    const rtl::Variant achado = db::ReadValue(
        database, tx,
        "select e.id from enderecos e \r\nwhere\r\n  auf is not distinct from :auf and\r\n  aendereco is not "
        "distinct from :aendereco and\r\n  acidade is not distinct from :acidade and\r\n  abairro is not distinct "
        "from :abairro and\r\n  acep is not distinct from :acep and\r\n  nnumero is not distinct from :nnumero "
        "and\r\n  cod_pais is not distinct from :cod_pais and\r\n  cod_municipio is not distinct from "
        ":cod_municipio",
        {{"auf", TextoOuNulo(a.AUF)},
         {"aendereco", a.AENDERECO},
         {"acidade", TextoOuNulo(a.ACIDADE)},
         {"abairro", TextoOuNulo(a.ABAIRRO)},
         {"acep", TextoOuNulo(a.ACEP)},
         {"nnumero", a.NNUMERO},
         {"cod_pais", std::string("1058")},
         {"cod_municipio", TextoOuNulo(a.COD_MUNICIPIO)}});
    if (!achado.IsNull()) return achado.AsInteger();
    // Firebird generators don't take part in transactions, so a save that fails later leaves a gap
    // in the ids but never hands out the same one twice.
    const std::int32_t id = static_cast<std::int32_t>(conexao.GenId("gen_enderecos_id", 1));
    db::Run(database, tx,
            "insert into enderecos (id, cod_pais, acep, aendereco, acidade, abairro, nnumero, cod_municipio, auf, "
            "aponto_referencia) values (:id, :cod_pais, :acep, :aendereco, :acidade, :abairro, :nnumero, "
            ":cod_municipio, :auf, :aponto_referencia)",
            {{"id", id},
             {"cod_pais", std::string("1058")},
             {"acep", TextoOuNulo(a.ACEP)},
             {"aendereco", a.AENDERECO},
             {"acidade", TextoOuNulo(a.ACIDADE)},
             {"abairro", TextoOuNulo(a.ABAIRRO)},
             {"nnumero", a.NNUMERO},
             {"cod_municipio", TextoOuNulo(a.COD_MUNICIPIO)},
             {"auf", TextoOuNulo(a.AUF)},
             {"aponto_referencia", TextoOuNulo(a.APONTO_REFERENCIA)}});
    return id;
}

TSalvamentoPedido::TSalvamentoPedido(brevanto::TConnection& conexao) : conexao_(conexao) {}

TSalvamentoPedido::~TSalvamentoPedido() = default;

void TSalvamentoPedido::Salvar(TEditorPedido& editor) {
    TDocumentoPedido& documento = editor.Documento();
    TPedidoCabecalho& c = documento.Cabecalho();
    const TParametrosPedido& p = editor.Parametros();
    // Personalization 3 never saves changes to a stored order.
    if (p.codCliente == 3 && !editor.estado.FNovoDocumento && c.ID) return;
    db::Database& database = conexao_.Database();
    db::Transaction& transacao = conexao_.Transaction();
    // The validation stands before the try block and before any change to the header, so a refusal
    // leaves nothing to restore. A read-only document skips it and is refused in
    // AntesGravarCabecalho if its header has to be written.
    if (!documento.SomenteLeitura()) Validar(editor, database, transacao, false);
    // Totals move into the header before the copy and the row state are taken, so both already
    // include them.
    editor.TransferirTotaisCabecalho();
    // The copy predates the new id, number, status, user and MODIFY count; the catch block puts it
    // back.
    const TPedidoCabecalho antes = c;
    const auto estadoCabecalho = documento.LinhaCabecalho().estado;
    // Decided once, because c.ID is filled further down and could no longer tell a new order from
    // a stored one.
    const bool novo = !c.ID;
    if (novo || estadoCabecalho != TEstadoLinha::Inalterada) {
        if (editor.Ambiente().usuarioCodigo) c.ACODUSUARIO = editor.Ambiente().usuarioCodigo;
        c.TIPO_VENDA = editor.estado.FTipoVenda != 0 ? "A" : "V";
        if (novo && !c.DATAEMISSAO) c.DATAEMISSAO = rtl::Now();
    }
    try {
        if (!pedido_) pedido_ = std::make_unique<brevanto::TRoderad>(&database, &transacao);
        brevanto::TRoderad& pedido = *pedido_;
        // When only items changed, the header row, its address, its MODIFY count and its history
        // are all skipped.
        const bool escreverCabecalho = novo || estadoCabecalho != TEstadoLinha::Inalterada;
        if (escreverCabecalho) {
            c.MODIFY += 1;
            // A payment method with tipoDoc "F" forces status "U". This comes before the write, so
            // the row, the history and the reservation test below all see "U".
            if (editor.FormaPgto() && editor.FormaPgto()->tipoDoc == "F") c.STATUS = "U";
            AntesGravarCabecalho(editor, database, transacao);
            const TPedidoCabecalho* anterior =
                documento.LinhaCabecalho().original ? &*documento.LinhaCabecalho().original : nullptr;
            // The address goes first because its id is written to the order in the update further
            // down.
            c.END_ENTREGA_ID = GravarEndereco(database, transacao, conexao_, c, novo ? nullptr : anterior);
        }
        if (novo) {
            c.ID = conexao_.GenId("roderad_idgen", 1);
            // A number already given is kept; 0 means none yet, and the document's policy names
            // the column it is drawn from.
            if (c.NUMERO == 0)
                c.NUMERO = brevanto::TSequencias(database, transacao).ProximoNumero(editor.Politica().ColunaNumero(), 1);
            c.LFATURADO = "F";
            c.LIMPRESSO = "F";
            pedido.Append();
            EscreverCabecalho(pedido, c);
            pedido.Gravar();
        } else if (escreverCabecalho) {
            // The object stays on the order it wrote last: reopened only for another order.
            if ((pedido.Vazio() || pedido.GetID() != *c.ID) && !pedido.Localizar(*c.ID))
                throw rtl::Exception("Pedido/OS não encontrado");
            pedido.Edit();
            EscreverCabecalho(pedido, c);
            pedido.Gravar();
        }
        if (escreverCabecalho) {
            // Columns of the order the business object does not carry.
            db::Run(database, transacao,
                    "update roderad set modify = :modify, end_entrega_id = :end_entrega_id, tipo_venda = :tipo_venda, "
                    "percentualacrescimo = :percentualacrescimo where id = :id",
                    {{"modify", c.MODIFY},
                     {"end_entrega_id", c.END_ENTREGA_ID ? rtl::Variant(*c.END_ENTREGA_ID) : rtl::Variant::Null()},
                     {"tipo_venda", c.TIPO_VENDA},
                     {"percentualacrescimo", c.PERCENTUALACRESCIMO},
                     {"id", *c.ID}});
            // Must follow the header write: for a new order it updates and refers to the row just
            // inserted.
            HistoricoCabecalho(editor, database, transacao, novo);
        }
        // Changed and deleted items are opened by order and item id, so this also works when the
        // header wasn't loaded in this save.
        brevanto::TRoderad_Items& itens = pedido.Items();
        for (auto& linha : documento.LinhasItens()) {
            switch (linha.estado) {
                case TEstadoLinha::Inalterada: break;
                case TEstadoLinha::Inserida:
                    itens.Append();
                    EscreverItem(itens, linha.atual, *c.ID);
                    itens.Gravar();
                    break;
                case TEstadoLinha::Modificada:
                    // A changed item that is no longer stored aborts the whole save, whereas a
                    // deleted one that is already gone is accepted below.
                    if (!itens.AbrirPorPedido(*c.ID, linha.atual.ITEM_ID))
                        throw rtl::Exception("Item do pedido não encontrado");
                    itens.Edit();
                    EscreverItem(itens, linha.atual, *c.ID);
                    itens.Gravar();
                    break;
                case TEstadoLinha::Excluida: {
                    const std::int32_t item = linha.original ? linha.original->ITEM_ID : linha.atual.ITEM_ID;
                    db::Run(database, transacao,
                            "delete from tbl_itens_separacao where pedido_id = :pedido_id and item_id = :item_id",
                            {{"pedido_id", *c.ID}, {"item_id", item}});
                    if (itens.AbrirPorPedido(*c.ID, item)) {
                        itens.Delete();
                        itens.Gravar();
                    }
                    break;
                }
            }
            // Called for every row, but an unchanged one writes nothing. Being in the same
            // transaction, the history disappears with a failed save.
            HistoricoItem(editor, database, transacao, linha, *c.ID);
        }
        // Reservations are redone on every save when the company asks for it,
        // for a finished order, and for an order that merged others.
        const bool unificados = !documento.LinhasUnificados().empty();
        // Runs after the items are written and never for quotes. With reservarPedidoNoSalvar off
        // and no merged orders, status "A" skips it and "P" runs it. The second argument is false
        // for codCliente 4 and 10.
        if (!editor.Politica().Orcamento() && editor.Ambiente().refazerReservas &&
            (p.reservarPedidoNoSalvar || c.STATUS == "P" || unificados))
            editor.Ambiente().refazerReservas(*c.ID, p.codCliente != 4 && p.codCliente != 10);
        RegistrarLog(editor, transacao, false);
        // The transaction belongs to the connection, so other work pending on it is committed as
        // well.
        transacao.CommitRetaining();
    } catch (...) {
        // Nothing of this save stays; the document keeps what the user typed,
        // with its id and number as they were, for the retry.
        try {
            // A failure of the rollback itself is swallowed, so that the caller gets the error
            // that stopped the save.
            transacao.RollbackRetaining();
        } catch (...) {
        }
        c = antes;
        // The business object may still hold the refused row: the retry starts on a fresh one.
        pedido_.reset();
        throw;
    }
    // Cleared only after the commit, so a failed save keeps the entries and the retry logs them.
    editor.FLogSysTemp.Limpar();
    // Items of a new order learn its id here; after a failed save their PEDIDO_ID stays as it was.
    for (auto& linha : documento.LinhasItens()) linha.atual.PEDIDO_ID = c.ID;
    documento.ConfirmarGravacao();
}

}  // namespace roderad
