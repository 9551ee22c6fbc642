#include "uFabricaPedidos.h"

#include "brevanto/dmConnection.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uBandeira.h"
#include "uBloqueioPedido.h"
#include "uConferenciaWmsPedido.h"
#include "uEditorPedido.h"
#include "uFormulariosPedido.h"

namespace roderad {

namespace {

std::unique_ptr<TEditorPedido> Novo(TAmbienteEditorPedido ambiente, const char* tipo, bool garantia, bool orcamento,
                                    std::int32_t estacao) {
    auto editor = std::make_unique<TEditorPedido>(std::move(ambiente), TFormularioPedido::Criar(tipo));
    editor->Estado().FGarantia = garantia;
    editor->Estado().FOrcamento = orcamento;
    editor->NovoDocumento(estacao);
    return editor;
}

std::string TextoFabricaPedidos(const rtl::Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }
std::int32_t InteiroFabricaPedidos(const rtl::Variant& v) { return v.IsNull() ? 0 : v.AsInteger(); }
std::optional<std::int32_t> Opcional(const rtl::Variant& v) {
    return v.IsNull() ? std::nullopt : std::optional<std::int32_t>(v.AsInteger());
}
double Real(const rtl::Variant& v) { return v.IsNull() ? 0 : v.AsDouble(); }

// Gives back, when it goes out of scope undismissed, the lock an opening took.
class TDevolucaoBloqueio {
public:
    TDevolucaoBloqueio(db::Database& database, db::Transaction& tx, std::optional<std::int32_t> id)
        : database_(database), tx_(tx), id_(id) {}
    ~TDevolucaoBloqueio() {
        if (!id_) return;
        try {
            TBloqueioPedido(database_, tx_).DesbloquearPedido(*id_);
        } catch (...) {  // the error that stopped the opening is the one reported
            DeixarBloqueioPedido(database_, *id_);
        }
    }
    TDevolucaoBloqueio(const TDevolucaoBloqueio&) = delete;
    TDevolucaoBloqueio& operator=(const TDevolucaoBloqueio&) = delete;
    void Dispensar() { id_.reset(); }

private:
    db::Database& database_;
    db::Transaction& tx_;
    std::optional<std::int32_t> id_;
};

enum class TTipoAbertura { DAV, PreVenda, DAT, Orcamento, Servico };

TPedidoAberto Abrir(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id,
                    bool somenteLeitura, TTipoAbertura tipo) {
    brevanto::TConnection& conexao = *abertura.conexao;
    db::Database& database = conexao.Database();
    db::Transaction& tx = conexao.Transaction();
    const char* letra = tipo == TTipoAbertura::DAV         ? "V"
                        : tipo == TTipoAbertura::PreVenda  ? "P"
                        : tipo == TTipoAbertura::DAT       ? "T"
                        : tipo == TTipoAbertura::Orcamento ? "O"
                                                           : "S";
    // Every kind whose window takes the lock has it handled alike here: a
    // dead holder's lock given back, a live one's asked about.
    const bool comBloqueio = TFormularioPedido::Criar(letra)->BloqueiaAoGravar();
    // Whether this opening took the lock: only an opening for editing that
    // found it free or left by a program that is gone; a read-only one and
    // one over a live window's lock take none, so their windows leave it as
    // they found it.
    bool tomouBloqueio = false;
    if (comBloqueio) {
        // A lock a window of this program had to leave goes back first, when
        // its row is free now.
        DevolverBloqueioDeixado(database, id);
        TBloqueioPedido bloqueio(database, tx);
        // Test and set in one statement: a station that finds it held asks.
        tomouBloqueio = !somenteLeitura && bloqueio.BloquearPedido(id);
        TBloqueioAtual atual;
        if (!tomouBloqueio) atual = LerBloqueioAtual(database, tx, id);
        if (atual.dono == TDonoBloqueio::Encerrada) {
            // The lock of a program that is gone: no window holds it. An
            // opening for editing takes it over for its window, a read-only
            // one gives it back; either is logged, and nothing is asked.
            if (!somenteLeitura && bloqueio.AssumirBloqueioEncerrado(id, atual.conexao)) {
                tomouBloqueio = true;
                if (abertura.gravarLogProprio) abertura.gravarLogProprio(TextoBloqueioAssumido(atual), 2);
            } else if (somenteLeitura) {
                try {
                    LiberarBloqueioEncerrado(database, atual);
                } catch (const std::exception&) {  // its row is held: the next step that meets it frees it
                }
            }
            // Another station took it meanwhile, or it went back: as it is now.
            if (!tomouBloqueio) atual = LerBloqueioAtual(database, tx, id);
        }
        if (!tomouBloqueio && atual.dono != TDonoBloqueio::Livre) {
            if (!abertura.perguntar ||
                !abertura.perguntar("Acesso negado! \r\nNão é possível abrir mais de uma instância do pedido.\r\n"
                                    "Deseja abrí-lo mesmo assim?",
                                    "Pedido bloqueado"))
                return {};
            std::string nome;
            if (!ambiente.autorizacoes ||
                !SolicitarSenhaSupervisor(*ambiente.autorizacoes, "Abrir o pedido aberto em outra estação", nome))
                throw core::EOperacaoInvalida("Acesso negado");
            // The lock a window of this program left while the row is still
            // held has no window: this one takes it over and gives it back on
            // closing. Another window's lock stays its own, which the log says.
            tomouBloqueio = !somenteLeitura && AssumirBloqueioDeixado(database, tx, id);
            if (abertura.gravarLogProprio)
                abertura.gravarLogProprio(
                    tomouBloqueio
                        ? rtl::Format("Bloqueio de pedido assumido: %s deixado por uma janela desta estação, feito "
                                      "por: %s",
                                      atual.documento, nome)
                        : rtl::Format("Pedido bloqueado aberto mesmo assim: %s, aberto em outra janela%s, por: %s; o "
                                      "bloqueio continua com a outra janela",
                                      atual.documento, OndeEstaAberto(atual), nome),
                    2);
        }
    }
    // A lock taken for a window that does not open (the order not found, a
    // step of the loading failed) goes back at once.
    TDevolucaoBloqueio devolucao(database, tx, tomouBloqueio ? std::optional<std::int32_t>(id) : std::nullopt);
    TPedidoCabecalho cabecalho;
    std::vector<TItemPedidoLinha> itens;
    if (!CarregarPedido(database, tx, id, cabecalho, itens))
        throw core::ERecNotFoundError(tipo == TTipoAbertura::Servico ? "Não foi possível encontrar o serviço"
                                                                     : "Não foi possível encontrar o pedido");
    std::vector<TParcelaPedido> parcelas;
    std::vector<TPedidoUnificado> unificados;
    CarregarParcelasEUnificados(database, tx, id, parcelas, unificados);
    const int codCliente = ambiente.parametros.codCliente;
    const bool usaConferenciaWms = ambiente.parametros.usaConferenciaWms;
    auto editor = std::make_unique<TEditorPedido>(std::move(ambiente), TFormularioPedido::Criar(letra));
    TPedidoAberto r;
    // The WMS lock of a sent order (DAV and pre-sale), taken also when a
    // step of the loading failed, before that error is reported.
    auto bloquearWms = [&] {
        if (comBloqueio && abertura.conferenciaWms) abertura.conferenciaWms->AoAbrirPedido(id, usaConferenciaWms);
    };
    try {
        editor->Estado().FOrcamento = tipo == TTipoAbertura::Orcamento;
        if (codCliente == 17 && tipo != TTipoAbertura::Servico)
            editor->Estado().FGarantia =
                abertura.vendedorGarantia && cabecalho.VENDEDOR_ID == abertura.vendedorGarantia;
        editor->CarregarDocumento(cabecalho, itens, parcelas, unificados);
        editor->Estado().FDetemBloqueio = tomouBloqueio;
        const bool leitura = somenteLeitura && comBloqueio;
        editor->Documento().SetSomenteLeitura(leitura);
        if (!leitura && editor->PodeAlterar()) editor->Documento().EditarCabecalho();
        switch (tipo) {
            case TTipoAbertura::DAV:
            case TTipoAbertura::PreVenda:
                // Without the read-only mark the caption ends at the number.
                r.titulo = rtl::TrimRight(rtl::Format("Pedido de Venda Nº %.6d %s", cabecalho.NUMERO,
                                                      std::string(leitura ? "(Somente Leitura)" : "")));
                break;
            case TTipoAbertura::DAT:
                r.titulo = rtl::Format("Pedido de Venda Nº %.6d", cabecalho.NUMERO);
                break;
            case TTipoAbertura::Orcamento:
                r.titulo = rtl::Format("Orçamento Nº %.6d", cabecalho.NUMERO);
                break;
            case TTipoAbertura::Servico:
                r.titulo = rtl::Format("Serviço Nº %.6d", cabecalho.NUMERO);
                break;
        }
        // The customer: located, and for a DAV, a pre-sale and a quote its
        // store credit (from its CPF, else its CNPJ).
        if (cabecalho.CLIENTE_ID) {
            r.adicionarEndereco = false;
            if (abertura.localizarCliente) {
                if (const auto cliente = abertura.localizarCliente(*cabecalho.CLIENTE_ID)) {
                    editor->DefinirCliente(TClientePedido{cliente->codigo, cliente->nome, cliente->classeAbc, 0});
                    editor->Documento().Cabecalho().NOMECLIENTE = cabecalho.NOMECLIENTE;
                    const bool credito = tipo == TTipoAbertura::DAV || tipo == TTipoAbertura::PreVenda ||
                                         tipo == TTipoAbertura::Orcamento;
                    const std::string documento =
                        rtl::Trim(cliente->acpf).empty() ? rtl::Trim(cliente->acgc) : rtl::Trim(cliente->acpf);
                    if (credito && !documento.empty() && abertura.saldoCredito)
                        editor->Pedido().DefinirCreditoDisponivel(abertura.saldoCredito(documento));
                }
            }
        }
        // The payment methods the order may use, and the order's own.
        r.formasPgto = ListarFormasPgto(database, tx, cabecalho.STATUS, abertura.usarFPCliente, cabecalho.CLIENTE_ID);
        r.indiceFormaPgto = IndiceInicialFormaPgto(r.formasPgto, true, cabecalho.FORMAPGTO);
        if (abertura.formaPgto && !cabecalho.FORMAPGTO.empty()) {
            const auto forma = abertura.formaPgto(cabecalho.FORMAPGTO);
            editor->DefinirFormaPgto(forma);
            r.painelParcelas = !(forma && forma->aVista);
        }
        // The stored subtotal discount, as a value; the totals with the
        // order's method, still as loaded: the surcharge is the stored one.
        editor->Totais().Painel().tipoDesconto = 1;
        editor->Totais().Painel().descontoSubtotal = cabecalho.NVALORDESC;
        {
            TBandeira carregando(editor->Estado().FCarregando);
            editor->Totais().AtualizarTotais();
            editor->Parcelas().AtualizarResumoParcelas();
        }
    } catch (...) {
        if (tipo == TTipoAbertura::DAV) bloquearWms();
        throw;
    }
    bloquearWms();
    devolucao.Dispensar();
    r.editor = std::move(editor);
    return r;
}

}  // namespace

std::unique_ptr<TEditorPedido> NovoDAV(TAmbienteEditorPedido ambiente, bool garantia, std::int32_t estacao) {
    return Novo(std::move(ambiente), "V", garantia, false, estacao);
}
std::unique_ptr<TEditorPedido> NovaPreVenda(TAmbienteEditorPedido ambiente, bool garantia, std::int32_t estacao) {
    return Novo(std::move(ambiente), "P", garantia, false, estacao);
}
std::unique_ptr<TEditorPedido> NovoDAT(TAmbienteEditorPedido ambiente, bool garantia, std::int32_t estacao) {
    return Novo(std::move(ambiente), "T", garantia, false, estacao);
}
std::unique_ptr<TEditorPedido> NovoOrcamento(TAmbienteEditorPedido ambiente, std::int32_t estacao) {
    return Novo(std::move(ambiente), "O", false, true, estacao);
}
std::unique_ptr<TEditorPedido> NovoServico(TAmbienteEditorPedido ambiente, std::int32_t estacao) {
    return Novo(std::move(ambiente), "S", false, false, estacao);
}

TPedidoAberto AbrirDAVPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id,
                            bool somenteLeitura) {
    return Abrir(std::move(ambiente), abertura, id, somenteLeitura, TTipoAbertura::DAV);
}
TPedidoAberto AbrirPreVendaPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id,
                                 bool somenteLeitura) {
    return Abrir(std::move(ambiente), abertura, id, somenteLeitura, TTipoAbertura::PreVenda);
}
TPedidoAberto AbrirDATPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id) {
    return Abrir(std::move(ambiente), abertura, id, false, TTipoAbertura::DAT);
}
TPedidoAberto AbrirOrcamentoPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id) {
    return Abrir(std::move(ambiente), abertura, id, false, TTipoAbertura::Orcamento);
}
TPedidoAberto AbrirServicoPorId(TAmbienteEditorPedido ambiente, const TAmbienteAbertura& abertura, std::int32_t id) {
    return Abrir(std::move(ambiente), abertura, id, false, TTipoAbertura::Servico);
}

bool SolicitarSenhaSupervisor(IAutorizacoesPedido& autorizacoes, const std::string& motivo, std::string& nome) {
    const std::optional<std::string> r = autorizacoes.SolicitarSenhaSupervisor(motivo);
    if (!r) return false;
    if (!r->empty()) nome = *r;
    return true;
}

bool CarregarPedido(db::Database& database, db::Transaction& tx, std::int32_t id, TPedidoCabecalho& c,
                    std::vector<TItemPedidoLinha>& itens) {
    db::Statement& st = db::Open(
        database, tx,
        "select r.id, r.numero, r.tipo, r.status, r.acodempresa, r.estacao_id, r.acodusuario, r.cliente_id, "
        "r.nomecliente, r.vendedor_id, r.corretor_id, r.dataemissao, r.formapgto, r.valorpedido, r.nvalorbruto, "
        "r.nvalordescit, r.nvalordesc, r.percentualdesconto, r.nvaloracres, r.nvalor_ent, r.vr_frete, r.nvaloripi, "
        "r.peso_bruto, r.peso_liq, r.lfaturado, r.limpresso, r.cod_tabela_preco, r.tipo_entrega, r.modify, "
        "r.end_entrega_id, r.tipo_venda, r.percentualacrescimo, r.tiponota, r.observacao, r.validade, "
        "r.condicoes_comercializacao, r.flag_impressao, r.domicilio, e.acep, e.aendereco, e.nnumero, e.abairro, "
        "e.acidade, e.auf, "
        "e.cod_municipio, e.aponto_referencia, "
        "e.cod_pais, r.ind_pres, r.ind_intermed, r.acodintermed, r.tipo_frete, r.transp_id, r.acodnatope, "
        "r.acodbanco, r.status_atend, r.faturado, r.domicilio, r.especie_nota, r.volume, r.vr_troco_para, "
        "r.nvalorcredito, r.dataconclusao, r.acodfornecedor, r.acondicao_pgto, i.arazaosocial, "
        "coalesce(nullif(i.acpf, ''), i.acgc) "
        "from roderad r left join enderecos e on e.id = r.end_entrega_id "
        "left join fornecedor i on i.acodfornecedor = r.acodintermed where r.id = :id",
        {{"id", id}});
    if (!st.Fetch()) {
        st.Close();
        return false;
    }
    int k = 0;
    auto v = [&] { return st.Value(k++); };
    c = TPedidoCabecalho{};
    c.ID = Opcional(v());
    c.NUMERO = InteiroFabricaPedidos(v());
    c.TIPO = TextoFabricaPedidos(v());
    c.STATUS = TextoFabricaPedidos(v());
    c.ACODEMPRESA = TextoFabricaPedidos(v());
    c.ESTACAO_ID = InteiroFabricaPedidos(v());
    c.ACODUSUARIO = Opcional(v());
    c.CLIENTE_ID = Opcional(v());
    c.NOMECLIENTE = TextoFabricaPedidos(v());
    c.VENDEDOR_ID = Opcional(v());
    c.CORRETOR_ID = Opcional(v());
    if (const rtl::Variant d = v(); !d.IsNull()) c.DATAEMISSAO = d.AsDateTime();
    c.FORMAPGTO = TextoFabricaPedidos(v());
    c.VALORPEDIDO = Real(v());
    c.NVALORBRUTO = Real(v());
    c.NVALORDESCIT = Real(v());
    c.NVALORDESC = Real(v());
    c.PERCENTUALDESCONTO = Real(v());
    c.NVALORACRES = Real(v());
    c.NVALOR_ENT = Real(v());
    c.VR_FRETE = Real(v());
    c.NVALORIPI = Real(v());
    c.PESO_BRUTO = Real(v());
    c.PESO_LIQ = Real(v());
    c.LFATURADO = TextoFabricaPedidos(v());
    c.LIMPRESSO = TextoFabricaPedidos(v());
    c.COD_TABELA_PRECO = TextoFabricaPedidos(v());
    c.TIPO_ENTREGA = TextoFabricaPedidos(v());
    c.MODIFY = Real(v());
    c.END_ENTREGA_ID = Opcional(v());
    c.TIPO_VENDA = TextoFabricaPedidos(v());
    c.PERCENTUALACRESCIMO = Real(v());
    c.TIPONOTA = TextoFabricaPedidos(v());
    c.OBSERVACAO = TextoFabricaPedidos(v());
    c.VALIDADE = InteiroFabricaPedidos(v());
    c.CONDICOES_COMERCIALIZACAO = TextoFabricaPedidos(v());
    c.FLAG_IMPRESSAO = TextoFabricaPedidos(v());
    c.DOMICILIO = rtl::Trim(TextoFabricaPedidos(v())) == "T" ? "T" : "F";
    c.ACEP = TextoFabricaPedidos(v());
    c.AENDERECO = TextoFabricaPedidos(v());
    c.NNUMERO = InteiroFabricaPedidos(v());
    c.ABAIRRO = TextoFabricaPedidos(v());
    c.ACIDADE = TextoFabricaPedidos(v());
    c.AUF = TextoFabricaPedidos(v());
    c.COD_MUNICIPIO = TextoFabricaPedidos(v());
    c.APONTO_REFERENCIA = TextoFabricaPedidos(v());
    c.COD_PAIS = TextoFabricaPedidos(v());
    // The header's own columns, written back as they were read.
    c.IND_PRES = TextoFabricaPedidos(v());
    c.IND_INTERMED = TextoFabricaPedidos(v());
    c.ACODINTERMED = Opcional(v());
    c.TIPO_FRETE = TextoFabricaPedidos(v());
    c.TRANSP_ID = Opcional(v());
    c.ACODNATOPE = TextoFabricaPedidos(v());
    c.ACODBANCO = TextoFabricaPedidos(v());
    c.STATUS_ATEND = TextoFabricaPedidos(v());
    if (const std::string f = TextoFabricaPedidos(v()); !f.empty()) c.FATURADO = f;
    if (const std::string d = TextoFabricaPedidos(v()); !d.empty()) c.DOMICILIO = d;
    c.ESPECIE_NOTA = TextoFabricaPedidos(v());
    c.VOLUME = Real(v());
    c.VR_TROCO_PARA = Real(v());
    c.NVALORCREDITO = Real(v());
    if (const rtl::Variant d = v(); !d.IsNull()) c.DATACONCLUSAO = d.AsDateTime();
    c.ACODFORNECEDOR = Opcional(v());
    c.ACONDICAO_PGTO = TextoFabricaPedidos(v());
    // The intermediary's name and document, shown and never written.
    c.ANOMEINTERMED = TextoFabricaPedidos(v());
    c.CPF_CNPJ_INTERMED = rtl::Trim(TextoFabricaPedidos(v()));
    st.Close();
    // The broker's name, kept beside its code.
    c.NOME_CORRETOR = NomeCorretor(database, tx, c.CORRETOR_ID);
    itens.clear();
    db::Statement& si = db::Open(
        database, tx,
        "select i.item_id, i.produto_id, i.qtde, i.valorunit, i.desconto, i.acodempresa, i.quant_atend, i.aunidade, "
        "i.vr_desconto, i.status, i.acrescimo_desconto, i.datainclusao, i.motivo_cancelamento, i.npercipi, "
        "i.prazo_entrega, i.descr_servico, i.aposicaoaliquota, i.alegendaaliquota, i.qtde_decimais_qtde, "
        "i.qtde_decimais_valorunit, p.adescricao, p.tipoproduto, i.cod_substituido, p.areferencia, p.dultimacompra, "
        "p.asituacaotrib, f.arazaosocial, p.class_fiscal, p.marca, p.alocalizacao, (i.qtde * p.npeso_bruto), "
        "(i.qtde * p.npeso_liq), i.id_pedido_orig, i.lpeca_original, i.orcamento_modelo_item_id, i.num_ped_cpr, "
        "i.num_it_ped_cpr, i.conferencia_id_ent_wms "
        "from itemspedido i left join produtos p on "
        "p.acodproduto = i.produto_id and p.acodempresa = i.acodempresa "
        "left join fornecedor f on f.acodfornecedor = p.fabricante_id where i.pedido_id = :pedido_id and "
        "i.status is distinct from 'X' order by i.item_id",
        {{"pedido_id", id}});
    // Room for a usual order at once: one allocation instead of a doubling
    // series of large ones.
    itens.reserve(64);
    while (si.Fetch()) {
        int j = 0;
        auto w = [&] { return si.Value(j++); };
        // Texts straight into their fields ("" for Null), as Value().AsString() gives them.
        auto texto = [&](std::string& destino) { si.ReadString(j++, destino); };
        TItemPedidoLinha i;
        i.PEDIDO_ID = id;
        i.ITEM_ID = InteiroFabricaPedidos(w());
        texto(i.PRODUTO_ID);
        i.QTDE = Real(w());
        i.VALORUNIT = Real(w());
        i.DESCONTO = Real(w());
        texto(i.ACODEMPRESA);
        i.QUANT_ATEND = Real(w());
        texto(i.AUNIDADE);
        i.VR_DESCONTO = Real(w());
        texto(i.STATUS);
        texto(i.ACRESCIMO_DESCONTO);
        if (const rtl::Variant d = w(); !d.IsNull()) i.DATAINCLUSAO = d.AsDateTime();
        texto(i.MOTIVO_CANCELAMENTO);
        i.NPERCIPI = Real(w());
        i.PRAZO_ENTREGA = InteiroFabricaPedidos(w());
        texto(i.DESCR_SERVICO);
        texto(i.APOSICAOALIQUOTA);
        texto(i.ALEGENDAALIQUOTA);
        if (const rtl::Variant q = w(); !q.IsNull()) i.QTDE_DECIMAIS_QTDE = q.AsInteger();
        if (const rtl::Variant q = w(); !q.IsNull()) i.QTDE_DECIMAIS_VALORUNIT = q.AsInteger();
        texto(i.ADESCRICAO);
        texto(i.TIPOPRODUTO);
        texto(i.COD_SUBSTITUIDO);
        // What the grid shows of the product, and the row's own columns.
        texto(i.AREFERENCIA);
        if (const rtl::Variant d = w(); !d.IsNull()) i.DULTIMACOMPRA = d.AsDateTime();
        texto(i.ASITUACAOTRIB);
        texto(i.FABRICANTE);
        texto(i.CLASS_FISCAL);
        texto(i.MARCA);
        texto(i.ALOCALIZACAO);
        i.NPESO_BRUTO = Real(w());
        i.NPESO_LIQ = Real(w());
        i.ID_PEDIDO_ORIG = Opcional(w());
        if (const std::string l = TextoFabricaPedidos(w()); !l.empty()) i.LPECA_ORIGINAL = l;
        i.ORCAMENTO_MODELO_ITEM_ID = Opcional(w());
        texto(i.NUM_PED_CPR);
        i.NUM_IT_PED_CPR = Opcional(w());
        texto(i.CONFERENCIA_ID_ENT_WMS);
        // The descriptive texts of a stored row, as the row showed them when it was posted.
        if (i.PRAZO_ENTREGA >= 0) i.DESC_PRAZO_ENTREGA = TEditorItens::DescricaoPrazoEntrega(i.PRAZO_ENTREGA);
        i.DESC_STATUS = TEditorItens::DescricaoStatusItem(i.STATUS);
        itens.push_back(std::move(i));
    }
    si.Close();
    return true;
}

void CarregarParcelasEUnificados(db::Database& database, db::Transaction& tx, std::int32_t id,
                                 std::vector<TParcelaPedido>& parcelas, std::vector<TPedidoUnificado>& unificados) {
    parcelas.clear();
    unificados.clear();
    // Both detail sets in one round trip: the instalments (kind 1, by due
    // date and id) and then the merged orders (kind 2, by id).
    db::Statement& st = db::Open(
        database, tx,
        "select 1 as tipo, c.data as ordem, c.id, c.data, cast(c.valor as double precision) as valor, "
        "c.gerado_contasreceb, cast(null as integer) as origem, cast(null as integer) as numero "
        "from roderad_cheques c where c.pedido_id = :pedido_id "
        "union all "
        "select 2, cast(null as timestamp), u.id, p.dataemissao, cast(p.valorpedido as double precision), "
        "cast(null as char(1)), u.pedido_id_orig, p.numero "
        "from roderad_unificados u left join roderad p on p.id = u.pedido_id_orig where u.pedido_id = :pedido_id "
        "order by 1, 2, 3",
        {{"pedido_id", id}});
    while (st.Fetch()) {
        const rtl::Variant data = st.Value(3);
        if (InteiroFabricaPedidos(st.Value(0)) == 1) {
            TParcelaPedido p;
            p.ID = InteiroFabricaPedidos(st.Value(2));
            p.PEDIDO_ID = id;
            if (!data.IsNull()) p.DATA = data.AsDateTime();
            p.VALOR = Real(st.Value(4));
            p.GERADO_CONTASRECEB = TextoFabricaPedidos(st.Value(5));
            parcelas.push_back(std::move(p));
        } else {
            TPedidoUnificado u;
            u.ID = Opcional(st.Value(2));
            u.PEDIDO_ID = id;
            u.PEDIDO_ID_ORIG = InteiroFabricaPedidos(st.Value(6));
            u.NUMERO = InteiroFabricaPedidos(st.Value(7));
            if (!data.IsNull()) u.DATAEMISSAO = data.AsDateTime();
            u.VALORPEDIDO = Real(st.Value(4));
            unificados.push_back(std::move(u));
        }
    }
    st.Close();
}

}  // namespace roderad
