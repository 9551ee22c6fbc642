#include "uEditorPedido.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uComprasIntf.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uDescontos.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uServicoValidador.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uMoney.h"
#include "ov_api/uUtils.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

constexpr double kTol = 0.0001;
// Discounts on services are never offered.
constexpr bool kPermiteDescontoEmServicos = false;

using rtl::Trim;

const char* NomeTabela(int ordinal) {
    switch (ordinal) {
        case 0:
            return "Preço de venda varejo AV";
        case 1:
            return "Preço de venda varejo AP";
        case 2:
            return "Preço de venda cliente A";
        case 3:
            return "Preço de venda cliente B";
        case 4:
            return "Preço de venda atacado AV";
        case 5:
            return "Preço de venda atacado AP";
        default:
            return "";
    }
}

}  // namespace

// ---- TLogSysTemp -------------------------------------------------------------------

void TLogSysTemp::Adicionar(const std::string& chave, const std::string& texto) {
    for (auto& item : itens_)
        if (item.first == chave) {
            item.second = texto;
            return;
        }
    itens_.emplace_back(chave, texto);
}

// ---- construction and document --------------------------------------------------------

TEditorPedido::TEditorPedido(TAmbienteEditorPedido ambiente, std::unique_ptr<TPoliticaDocumento> politica)
    : ambiente_(std::move(ambiente)), politica_(std::move(politica)) {
    if (!politica_) throw core::EArgumentoInvalido("Tipo de documento não informado");
    estado.FOrcamento = politica_->Orcamento();
    AcrescimoManual() = false;
}

TEditorPedido::~TEditorPedido() = default;

bool& TEditorPedido::AcrescimoManual() {
    static bool acrescimoManual = false;
    return acrescimoManual;
}

TRegrasValores TEditorPedido::Regras() const {
    return TRegrasValores{ambiente_.parametros.metodoArred, ambiente_.parametros.metodoCalcVrICMS};
}

void TEditorPedido::NovoDocumento(std::int32_t estacao) {
    TPedidoCabecalho c;
    c.TIPO = politica_->Tipo();
    c.STATUS = "A";
    c.DATAEMISSAO = rtl::Now();
    c.ACODEMPRESA = ambiente_.empresa;
    c.ESTACAO_ID = estacao;
    c.ACODUSUARIO = ambiente_.usuarioCodigo;
    c.TIPO_ENTREGA = "B";
    c.COD_TABELA_PRECO = brevanto::TabelaPrecoToStr(static_cast<brevanto::TTabelaPreco>(estado.FTabelaPreco));
    documento_.Novo(c);
    estado.FNovoDocumento = true;
    estado.FFinalizado = false;
    estado.FUltimoItem = 0;
    estado.FChequesLancados.clear();
    FLogSysTemp.Limpar();
    LimparEntradaItem();
    AtualizarTotais();
}

void TEditorPedido::CarregarDocumento(const TPedidoCabecalho& cabecalho, const std::vector<TItemPedidoLinha>& itens,
                                      const std::vector<TParcelaPedido>& parcelasPedido,
                                      const std::vector<TPedidoUnificado>& unificados) {
    estado.FCarregando = true;
    try {
        documento_.Carregar(cabecalho, itens, parcelasPedido, unificados);
        estado.FNovoDocumento = false;
        estado.FUltimoItem = documento_.MaiorItemId();
        estado.FTabelaPreco = static_cast<int>(brevanto::StrToTabelaPreco(cabecalho.COD_TABELA_PRECO));
        AcrescimoManual() = false;
        totais.acrescimo = cabecalho.NVALORACRES;
        AtualizarTotais();
    } catch (...) {
        estado.FCarregando = false;
        throw;
    }
    estado.FCarregando = false;
}

bool TEditorPedido::PodeAlterar() const {
    const std::string& s = documento_.Cabecalho().STATUS;
    return s.empty() || (s != "C" && s != "B" && s != "X");
}

void TEditorPedido::DefinirCliente(std::optional<TClientePedido> cliente) {
    cliente_ = std::move(cliente);
    auto& c = documento_.Cabecalho();
    if (cliente_) {
        c.CLIENTE_ID = cliente_->codigo;
        c.NOMECLIENTE = cliente_->nome;
    } else {
        c.CLIENTE_ID.reset();
        c.NOMECLIENTE = "CONSUMIDOR";
    }
    documento_.EditarCabecalho();
}

void TEditorPedido::DefinirFormaPgto(std::optional<TFormaPgtoPedido> forma) {
    formaPgto_ = std::move(forma);
    documento_.Cabecalho().FORMAPGTO = formaPgto_ ? formaPgto_->codigo : std::string();
    documento_.EditarCabecalho();
}

std::string TEditorPedido::Sigla() const { return brevanto::TBaseRoderad::SiglaDoTipo(politica_->Tipo()); }

void TEditorPedido::RegistrarAutorizacaoLog(const std::string& texto) {
    if (ambiente_.gravarLogSistema) ambiente_.gravarLogSistema(texto, 8);
}

brevanto::IServicoCompras& TEditorPedido::Compras() {
    if (!ambiente_.compras) ambiente_.compras = brevanto::CriarServicoCompras();
    return *ambiente_.compras;
}

const TProdutoPedido& TEditorPedido::ProdutoAtual() const {
    static const TProdutoPedido vazio;
    return entrada.produto ? *entrada.produto : vazio;
}

// ---- entry bar: lookup and unit price ---------------------------------------------------

bool TEditorPedido::FiltrarTeclaCodigo(char& tecla) {
    const unsigned char c = static_cast<unsigned char>(tecla);
    if (c < 32) return true;
    if (tecla >= 'a' && tecla <= 'z') tecla = static_cast<char>(tecla - 'a' + 'A');
    const unsigned char u = static_cast<unsigned char>(tecla);
    return (u >= 45 && u <= 57) || (u >= 'A' && u <= 'Z');
}

std::string TEditorPedido::CodigoDigitado() const { return Trim(entrada.codigo); }

void TEditorPedido::MostrarTabelaPreco(int ordinal) { entrada.painel[2] = NomeTabela(ordinal); }

void TEditorPedido::LimparEntradaItem() {
    entrada.codigo.clear();
    entrada.descricao.clear();
    entrada.valorUnit = 0;
    entrada.desconto = 0;
    entrada.qtde = 1;
    parcelas.dataCheque = rtl::Date();
    parcelas.valorCheque = 0;
    entrada.estoqueTotal = entrada.estoqueTotalReserv = entrada.estoqueDispVendas = entrada.estoqueDispVendasReserv = 0;
    entrada.painel[0].clear();
    entrada.miniaturas = false;
}

void TEditorPedido::SairCodigoProduto() {
    entrada.lancarHabilitado = false;
    bool etiqueta = false;
    double qtdeEtiqueta = 0;
    std::optional<TProdutoPedido> produto =
        ambiente_.produtos ? ambiente_.produtos->LocalizarPorCodigoBarras(CodigoDigitado(), etiqueta, qtdeEtiqueta)
                           : std::nullopt;
    entrada.qtdeCasas = produto && produto->vendaFrac ? 3 : 0;
    if (produto) {
        entrada.lancarHabilitado = true;
        if (produto->inativo) {
            foco = TCampoPedido::CodigoProduto;
            throw app::EValidationError("Produto inativo");
        }
        entrada.miniaturas = estado.FEntradaCodigoProduto && !Trim(produto->productId).empty();
        entrada.produto = produto;
        CarregarProduto(*produto, etiqueta, qtdeEtiqueta);
        if (ambiente_.parametros.usarCodBarras) {
            if (etiqueta) {
                Lancar();
                foco = TCampoPedido::CodigoProduto;
            } else {
                entrada.qtde = 1;
            }
        }
        return;
    }
    entrada.produto.reset();
    entrada.descricao = "PRODUTO NAO CADASTRADO";
    entrada.painel[0].clear();
    entrada.estoqueTotal = entrada.estoqueTotalReserv = entrada.estoqueDispVendas = entrada.estoqueDispVendasReserv = 0;
    int numero = 0;
    const std::string codigo = entrada.codigo;
    bool temNumero = !codigo.empty() && rtl::TryStrToInt(Trim(codigo), numero) && numero != 0;
    if (temNumero) {
        ui::MostrarAviso("Produto não cadastrado");
        if (ambiente_.parametros.codCliente == 7) foco = TCampoPedido::CodigoProduto;
    } else if (transportadorFocavel) {
        foco = TCampoPedido::Transportador;
    } else if (bancoFocavel) {
        foco = TCampoPedido::Banco;
    }
}

long double TEditorPedido::RegraClasse(const TProdutoPedido& produto, long double preco, int& ordinal) const {
    if (!cliente_) return preco;
    const bool compat = ambiente_.parametros.compatPrecos;
    auto aplicar = [&](int ordinalClasse) {
        if (std::fabs(produto.tabela[ordinalClasse]) > 1e-12 || compat) {
            ordinal = ordinalClasse;
            return static_cast<long double>(produto.tabela[ordinalClasse]);
        }
        ordinal = 1;
        return static_cast<long double>(produto.tabela[1]);
    };
    if (cliente_->classeAbc == "A") return aplicar(2);
    if (cliente_->classeAbc == "B") return aplicar(3);
    return preco;
}

long double TEditorPedido::PrecoDoProduto(const TProdutoPedido& produto, double quantidade, bool porQuantidade,
                                          int& ordinal) const {
    const bool aVista = PagamentoAVista() && ambiente_.parametros.precoAvAuto;
    const double w = produto.qtdeAtacado;
    if (porQuantidade && quantidade >= w - kTol && w > kTol)
        ordinal = aVista ? 4 : 5;
    else
        ordinal = aVista ? 0 : 1;
    return RegraClasse(produto, produto.tabela[ordinal], ordinal);
}

void TEditorPedido::CarregarProduto(const TProdutoPedido& produto, bool etiqueta, double qtdeEtiqueta) {
    const TParametrosPedido& par = ambiente_.parametros;
    auto& autorizacoes = *ambiente_.autorizacoes;
    // 1. service description
    if (produto.IsServico()) {
        entrada.descrServVisivel = true;
        const auto* linha = documento_.LocalizarItemProduto(produto.codigo, 0);
        entrada.descrServ = linha ? linha->atual.DESCR_SERVICO : produto.descricao;
        foco = TCampoPedido::DescrServ;
    } else {
        entrada.descrServVisivel = false;
    }
    // 2. the discount field
    bool habilitado = (produto.ControlaEstoque() || (produto.IsServico() && kPermiteDescontoEmServicos)) &&
                      autorizacoes.TemPermissao("DARDESCUNIT");
    if (par.codCliente == 4 || par.codCliente == 23)
        habilitado = habilitado && cliente_ && cliente_->classeAbc != "A" && autorizacoes.TemPermissao("DARDESCUNIT");
    entrada.descontoHabilitado = habilitado;
    // 3.
    entrada.descricao = produto.descricao;
    entrada.unidade = produto.unidade;
    entrada.percIPI = produto.ipiVenda;
    // 4.
    double q = etiqueta ? qtdeEtiqueta : 1;
    double d = 0;
    long double p = 0;
    bool reaproveitado = false;
    int ordinal = -1;
    if (par.usaTabelaPrecos) {
        p = produto.GetPreco(estado.FTabelaPreco);
    } else {
        auto* linha = documento_.LocalizarItemProduto(produto.codigo, 1);
        if (!linha) linha = documento_.LocalizarItemProduto(produto.codigo, 2);
        if (linha) {
            q = linha->atual.QTDE;
            d = linha->atual.DESCONTO;
            p = linha->atual.VALORUNIT;
            reaproveitado = true;
            if (par.codCliente == 29 && produto.fatorConvUnidade > kTol)
                q = static_cast<double>(core::RoundHalfEven(3, linha->atual.QTDE / produto.fatorConvUnidade));
        } else {
            p = PrecoDoProduto(produto, q, false, ordinal);
            MostrarTabelaPreco(ordinal);
        }
    }
    // 7. personalization 10: the product's own price
    if (par.codCliente == 10) {
        if (estado.FTipoVenda == 1) {
            p = produto.precos[2];
            MostrarTabelaPreco(2);
        } else {
            p = produto.precos[1];
            MostrarTabelaPreco(1);
        }
    }
    // 8. the customer's surcharge
    if (cliente_ && cliente_->percAcrescimo > 0.001 && !reaproveitado) p = p + p * cliente_->percAcrescimo / 100.0L;
    // 9.
    estado.FPrecoCarregado = p;
    entrada.valorUnit = static_cast<double>(p);
    entrada.qtde = q;
    entrada.desconto = d;
    // 10.-12.
    entrada.painel[1] = produto.observacao;
    entrada.estoqueTotal = produto.nestoqatual;
    entrada.estoqueTotalReserv = produto.nestoqreserv;
    entrada.estoqueDispVendas = produto.estoqueAtual;
    entrada.estoqueDispVendasReserv = produto.estoqueReservado;
    const std::string data =
        produto.ultAtlzPreco > 0 ? rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", produto.ultAtlzPreco) : std::string();
    entrada.rodapeDescrServ = Trim(data).empty() ? std::string() : "Data ult. atlz preço: " + data;
}

void TEditorPedido::SairQuantidade() {
    if (politica_->PrecoPorQuantidade()) DefinirPrecoUnitario();
}

void TEditorPedido::DefinirPrecoUnitario() {
    if (!entrada.produto) return;
    const TProdutoPedido& produto = *entrada.produto;
    long double p;
    if (!ambiente_.parametros.usaTabelaPrecos) {
        int ordinal = -1;
        p = PrecoDoProduto(produto, entrada.qtde, true, ordinal);
        MostrarTabelaPreco(ordinal);
    } else {
        p = produto.GetPreco(estado.FTabelaPreco);
    }
    entrada.valorUnit = static_cast<double>(p);
    if (!cliente_ || cliente_->percAcrescimo <= 0.001)
        estado.FPrecoCarregado = entrada.valorUnit;
    else
        estado.FPrecoCarregado =
            static_cast<long double>(entrada.valorUnit) * cliente_->percAcrescimo / 100.0L + entrada.valorUnit;
    entrada.valorUnit = static_cast<double>(estado.FPrecoCarregado);
}

void TEditorPedido::RestaurarPrecoCarregado(bool focar) {
    entrada.valorUnit = static_cast<double>(estado.FPrecoCarregado);
    if (focar) foco = TCampoPedido::ValorUnit;
}

bool TEditorPedido::PrecoReduzido() const { return entrada.valorUnit < estado.FPrecoCarregado - kTol; }

void TEditorPedido::SairPrecoUnitario() { ValidarPrecoUnitario(); }

void TEditorPedido::ValidarPrecoUnitario() {
    if (!PrecoReduzido()) return;
    const TParametrosPedido& par = ambiente_.parametros;
    auto& autorizacoes = *ambiente_.autorizacoes;
    const long double b = estado.FPrecoCarregado;
    const long double v = entrada.valorUnit;
    std::string supervisor;
    if (!autorizacoes.TemPermissao("PRC_PRA_MENOS")) {
        auto nome = autorizacoes.SolicitarSenhaSupervisor();
        if (!nome) {
            RestaurarPrecoCarregado(true);
            throw app::ESecurityPolicyError("Alteração do preço de venda pra menos não autorizada");
        }
        supervisor = *nome;
    }
    const long double c = b > 0 ? (b - v) / b * 100.0L : 0;
    if (c > par.maiorDescUnit + kTol) {
        entrada.desconto = par.converterRedPrecoDescPed ? static_cast<double>(c) : 0;
        auto nome = autorizacoes.SolicitarSenhaSupervisor();
        if (!nome) {
            entrada.desconto = 0;
            throw app::ESecurityPolicyError(
                par.converterRedPrecoDescPed ? "Não é possível alterar preço pra menos"
                                             : "O valor informado representa um desconto maior que o máximo permitido");
        }
        supervisor = *nome;
    } else {
        entrada.desconto = par.converterRedPrecoDescPed ? static_cast<double>(c) : 0;
    }
    FLogSysTemp.Adicionar("AlterarPrecoPraMenos",
                          "Preco Unitário (" + entrada.codigo + "-" + entrada.descricao +
                              ") alterado pra menos, de: R$ " + rtl::FormatFloat("###,###,#0.00", b) + " para R$ " +
                              rtl::FormatFloat("0.00", v) + ", autorizado por: (" + supervisor + ")");
    if (par.converterRedPrecoDescPed) RestaurarPrecoCarregado(false);
}

void TEditorPedido::MostrarDescontoMaximo() {
    if (!entrada.produto) return;
    const double m = DescontoMaximo(entrada.produto->codigo, false, entrada.qtde, false, true);
    ui::ShowMessageBox(rtl::Format("Qtde Atacado: %f\r\nDesc Máx: %.3f", entrada.produto->qtdeAtacado, m), "",
                       ui::MsgIcon::Information, ui::mbOk);
}

void TEditorPedido::MostrarRoderadCompraAbertos(const std::string& codigo) {
    const std::vector<TCompraAberta> compras = ambiente_.produtos->ListarComprasAbertas(codigo);
    if (compras.empty()) {
        ui::ShowMessageBox("Não há pedidos de compra aberto que contenha este produto", "", ui::MsgIcon::Information,
                           ui::mbOk);
        rtl::Abort();
    }
    std::string texto = " Ped. N°        Qtde  Dt Emissao  Prev. Cheg   Fornecedor               \r\r";
    long double total = 0;
    for (const auto& c : compras) {
        const std::string previsao = c.prazoEntrega
                                         ? rtl::FormatDateTime("dd/mm/yy", std::floor(c.dataEmissao + *c.prazoEntrega))
                                         : "--/--/----";
        texto +=
            rtl::Format(" %-6.6s  %10.2n  %10.10s  %10.10s  %4.4d-%-25.25s\r", rtl::Format("%.6d", c.numero), c.qtde,
                        rtl::FormatDateTime("dd/mm/yy", c.dataEmissao), previsao, c.fornecedor, c.fantasia);
        total += c.qtde;
    }
    texto += "\r" + rtl::Format(" TOTAL: %10.2n \r", static_cast<double>(total));
    ui::ShowMessageBox(texto, "", ui::MsgIcon::Information, ui::mbOk);
}

void TEditorPedido::PesquisarProduto() {
    if (!dialogos.pesquisarProduto) return;
    auto codigo = dialogos.pesquisarProduto();
    if (!codigo) return;
    entrada.codigo = *codigo;
    estado.FEntradaCodigoProduto = false;
    try {
        SairCodigoProduto();
    } catch (...) {
        estado.FEntradaCodigoProduto = true;
        throw;
    }
    estado.FEntradaCodigoProduto = true;
    foco = TCampoPedido::Qtde;
}

// ---- posting an item ---------------------------------------------------------------------

void TEditorPedido::Lancar() {
    estado.FLancandoItem = true;
    try {
        LancarItem();
    } catch (...) {
        estado.FLancandoItem = false;
        throw;
    }
    estado.FLancandoItem = false;
}

std::string TEditorPedido::DescricaoItem(const TProdutoPedido& produto) const {
    if (produto.IsServico() || produto.codigo == ambiente_.parametros.produtoCoringa) return entrada.descrServ;
    return produto.descricao;
}

void TEditorPedido::LancarItem() {
    const TParametrosPedido& par = ambiente_.parametros;
    auto& autorizacoes = *ambiente_.autorizacoes;
    // 1.
    if (documento_.SomenteLeitura())
        throw core::EOperacaoInvalida("Não é possivel adicionar itens. Pedido somente leitura");
    // 2.
    if (politica_->ExigeVendedor() && ambiente_.verificarVendedorInformado) ambiente_.verificarVendedorInformado();
    if (par.exigirCorretorPedido && ambiente_.verificarCorretorInformado) ambiente_.verificarCorretorInformado();
    // 3.
    MostrarTabelaPreco(1);
    if (!entrada.produto)
        throw app::EValidationError("Não é possivel lancar um produto sem informar o código ou a referencia!");
    const TProdutoPedido produto = *entrada.produto;
    politica_->AntesLancarItem(*this, produto);
    // 4.
    politica_->ValidarItem(*this, produto);
    // 5.
    const double d = entrada.desconto;
    double m = 100;
    // The entry holds the product already: its tables decide, without reading it again.
    if (std::fabs(d) > kTol) m = std::max(0.0, DescontoMaximoProduto(produto, false, entrada.qtde, false));
    // 6.
    if (d > 0.001 && FormaPgtoAFaturar()) {
        entrada.desconto = 0;
        throw app::ESecurityPolicyError("Não é permitido descontos em pedidos a faturar");
    }
    // 7.
    if (d > m + kTol) {
        std::string autorizador;
        if (autorizacoes.TemPermissao("AUT_DESC_EXTRA")) {
            RegistrarAutorizacaoLog(rtl::Format(
                "Usuário com permissão para aplicar descontos extras no item %s-%s do %s por %.3d-%s. Nº DAV = %.10d.",
                produto.codigo, produto.descricao, Sigla(), ambiente_.usuarioCodigo, ambiente_.usuarioNome,
                documento_.Cabecalho().NUMERO));
        } else {
            auto quem = autorizacoes.Autorizar("AUT_DESC_EXTRA",
                                               "Você não tem permissão para dar descontos extras.\r\nPara continuar, "
                                               "solicite a autorização de quem tenha.");
            if (!quem) {
                entrada.desconto = 0;
                throw app::EValidationError("Desconto unitário não autorizado");
            }
            autorizador = quem->nome;
            RegistrarAutorizacaoLog(rtl::Format(
                "Autorizado descontos extras no item %s-%s do %s por %.3d-%s. Nº DAV = %.10d.", produto.codigo,
                produto.descricao, Sigla(), quem->codigo, quem->nome, documento_.Cabecalho().NUMERO));
        }
        FLogSysTemp.Adicionar("DescontoUnitario" + produto.codigo, "Desconto Unitário (" + entrada.codigo + "-" +
                                                                       entrada.descricao + "), Valor aplicado: R$ " +
                                                                       rtl::FormatFloat("###0.00 %", d) +
                                                                       ", autorizado por: (" + autorizador + ")");
    }
    // 8. the item record
    TItemPedido r;
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida()) r.ItemId = l.atual.ITEM_ID;
    r.Descricao = DescricaoItem(produto);
    r.Referencia = produto.referencia;
    r.Unidade = entrada.unidade;
    r.SituacaoTrib = produto.situacaoTrib;
    r.TipoProduto = produto.tipoProduto;
    r.CodProduto = produto.codigo;
    r.CodigoDigitado = CodigoDigitado();
    r.Qtde = entrada.qtde;
    if (par.codCliente == 29 && produto.fatorConvUnidade > kTol)
        r.Qtde = static_cast<double>(core::RoundHalfEven(3, entrada.qtde / produto.fatorConvUnidade));
    r.ValorUnit = static_cast<double>(core::RoundHalfEven(par.precosDigitos, entrada.valorUnit));
    r.Desconto = d;
    r.DUltimaCompra = produto.ultimaCompra;
    r.Fabricante = produto.fabricante;
    r.AcrescimoDesconto = entrada.radDesconto ? "D" : "A";
    r.Marca = produto.marca;
    r.PercIPI = entrada.percIPI;
    r.PosicaoAliquota = produto.posicaoAliquota;
    r.LegendaAliquota = produto.legendaAliquota;
    long double c = r.Qtde;
    if (par.comportamentoItensPed == "S") c += documento_.QtdeLancadaProduto(produto.codigo);
    r.PesoBruto = produto.pesoBruto * c;
    r.PesoLiq = c * produto.pesoLiq;
    r.ClassFiscal = produto.classFiscal;
    r.Localizacao = produto.localizacao;
    // 9.
    double h = r.Qtde;
    if (par.comportamentoItensPed == "A") {
        const double lancada = documento_.QtdeLancadaProduto(produto.codigo);
        h = std::max(lancada, r.Qtde) - std::min(lancada, r.Qtde);
    }
    // 10.
    try {
        politica_->ValidarVendaProduto(*this, produto, d, r.ValorUnit, h);
    } catch (const ENaoPodeVenderProduto&) {
        politica_->VerificarEstoque(*this, produto, 1);
        throw;
    }
    // 11.
    try {
        politica_->VerificarEstoque(*this, produto, h);
    } catch (const std::exception& e) {
        const std::string mensagem = dynamic_cast<const rtl::EAbort*>(&e) ? std::string("Operation aborted") : e.what();
        if (ui::ShowMessageBox(rtl::Format("Ocorreu um erro ao tentar adicionar o item a cotação.\r\nErro: %s\r\n\r\n"
                                           "Anote o código do item e informe ao responsável para adicionar "
                                           "manualmente.\r\nDeseja adicionar o item ao pedido mesmo assim?",
                                           mensagem),
                               "Cotação", ui::MsgIcon::Error, ui::mbYesNo) != ui::mrYes)
            rtl::Abort();
    }
    // 12.
    r.DescontoMax = m < 0 ? 0 : m;
    r.DescontoAnt = d;
    // 13.
    ZerarParcelas();
    // 14.
    if (d > kTol) totais.descontoSubtotal = 0;
    // 15.
    if (par.usarSenhaParaVendedor && ambiente_.solicitarSenhaVendedor && !ambiente_.solicitarSenhaVendedor())
        rtl::Abort();
    // 16.
    InserirItem(r);
    documento_.EditarCabecalho();
    AposLancarItem(r);
}

void TEditorPedido::ValidarItem(const TProdutoPedido& produto) { politica_->ValidarItem(*this, produto); }

void TEditorPedido::ValidarItemPadrao(const TProdutoPedido& produto) {
    const TParametrosPedido& par = ambiente_.parametros;
    auto falha = [this](TCampoPedido campo, const std::string& texto) {
        if (campo != TCampoPedido::Nenhum) foco = campo;
        throw app::EValidationError(texto);
    };
    if (entrada.valorUnit <= kTol)
        falha(TCampoPedido::ValorUnit, "Não é possivel lancar um produto com valor unit. zerado ou negativo");
    if (entrada.qtde < -kTol) falha(TCampoPedido::Qtde, "Não é possivel lancar um produto com quantidade negativa");
    if (std::fabs(entrada.qtde) <= kTol && !par.permiteExcluirItemPed)
        falha(TCampoPedido::Qtde, "Não é possivel lancar um produto com quantidade zero");
    if (entrada.desconto < 0 || entrada.desconto > 99.9)
        falha(TCampoPedido::Desconto, "Desconto fora da faixa permitida");
    if (Trim(entrada.unidade).empty())
        falha(TCampoPedido::Nenhum, "Não é possivel lancar um produto sem informar a unidade de venda");
    if (entrada.codigo.empty())
        falha(TCampoPedido::Nenhum, "Não é possivel lancar um produto sem informar o código ou a referencia!");
    if (!politica_->Orcamento() && !produto.estoqueInicializado)
        falha(TCampoPedido::CodigoProduto, "Não é possivel vender um produto com estoque não inicializado");
    if (produto.emBalanco) throw core::EValidationError("Produto em balanço");
    bool mercadorias = false, servicos = false;
    for (const auto& l : documento_.LinhasItens()) {
        if (l.Excluida()) continue;
        const bool servico = l.atual.TIPOPRODUTO == "2" || l.atual.TIPOPRODUTO == "3";
        (servico ? servicos : mercadorias) = true;
    }
    if ((mercadorias && servicos) || (mercadorias && produto.IsServico()) || (servicos && !produto.IsServico()))
        throw rtl::Exception("Não é possivel lançar produtos e serviços no mesmo pedido");
    if (produto.embalagem <= 0)
        throw app::EValidationError(
            "Quantidade da embalagem no cadastro do produto é inválida! Verifique e tente novamente");
    // In ten-thousandths, so that 0,3 of a package of 0,1 is a whole number of packages.
    const long long q = std::llround(static_cast<long double>(entrada.qtde) * 10000.0L);
    const long long e = std::llround(static_cast<long double>(produto.embalagem) * 10000.0L);
    if (e == 0 || q % e != 0)
        falha(TCampoPedido::Qtde,
              rtl::Format("Quantidade inválida! Informe uma quantidade que seja múltiplo do conteúdo da embalagem. "
                          "Qtde Embalagem: %.2f",
                          produto.embalagem));
}

void TEditorPedido::ValidarVendaProduto(const TProdutoPedido& produto, double desconto, double valorUnit,
                                        double quantidade) {
    politica_->ValidarVendaProduto(*this, produto, desconto, valorUnit, quantidade);
}

void TEditorPedido::ValidarVendaProdutoPadrao(const TProdutoPedido& produto, double desconto, double valorUnit,
                                              double quantidade) {
    const TParametrosPedido& par = ambiente_.parametros;
    if (!produto.tipoEstocavel) throw app::EValidationError("Não é possível vender este tipo de produto");
    int dias = produto.diasAtualizacaoPrecosFornecedor;
    if (dias <= 0) dias = par.diasLimiteVendaProdDesat;
    if (par.proibirVendaProdDesat &&
        std::floor(rtl::Date()) - std::floor(produto.ultAtlzPreco) > static_cast<double>(dias))
        throw app::EValidationError(rtl::Format(
            "Não é possível vender um produto com preço desatualizado a mais de %d dias. Verifique com o setor "
            "responsável e tente novamente",
            dias));
    if (!par.equiparadaIndustria && produto.tipoProduto == "7")
        throw app::EValidationError("Empresa não habilitada a vender produtos com destaque de IPI");
    const bool suficiente = !(produto.ControlaEstoque() && produto.tipoEstocavel &&
                              produto.estoqueAtual < quantidade - kTol && !par.venderSemEstoque);
    if (produto.ControlaEstoque() && !suficiente) {
        if (par.codCliente != 10) throw ENaoPodeVenderProduto("Não há estoque disponível no setor p/ vendas");
        if (ui::ShowMessageBox("Não há estoque disponível no setor p/ vendas.\rDeseja Continuar assim mesmo?",
                               "Lançamento de pedidos", ui::MsgIcon::Information, ui::mbYesNo, ui::mrNo) != ui::mrYes)
            rtl::Abort();
        if (!ambiente_.autorizacoes->SolicitarSenhaSupervisor()) rtl::Abort();
        // The supervisor's grant covers the stock only: the credit check still runs.
    }
    politica_->VerificarLimiteCredito(*this, quantidade * valorUnit * (1 - desconto / 100.0));
}

void TEditorPedido::VerificarLimiteCreditoPadrao(double valor) {
    if (ambiente_.verificarLimiteCredito) ambiente_.verificarLimiteCredito(valor);
}

bool TEditorPedido::LimiteCreditoExcedidoPadrao(double valor) {
    if (!ambiente_.parametros.controlarCredito || !cliente_ || PagamentoAVista()) return false;
    if (ValorAPrazo() + valor <= kTol) return false;
    return ambiente_.creditoSuficiente ? !ambiente_.creditoSuficiente(valor) : false;
}

void TEditorPedido::InserirItem(TItemPedido& r) {
    const TParametrosPedido& par = ambiente_.parametros;
    const bool remocao = std::fabs(entrada.qtde) <= 1e-12 && par.permiteExcluirItemPed;
    const TProdutoPedido produto = ProdutoAtual();
    if (Trim(entrada.descrServ).empty() && (produto.IsServico() || produto.codigo == par.produtoCoringa)) {
        entrada.descrServ = produto.descricao;
        foco = TCampoPedido::DescrServ;
        throw app::EValidationError("Descrição Inválida");
    }
    TDocumentoPedido::TLinhaItem* existente = documento_.LocalizarItemProduto(r.CodProduto, 0);
    const std::string& regra = par.comportamentoItensPed;
    TDocumentoPedido::TLinhaItem* alvo = nullptr;
    bool mesclando = false;
    if (existente && regra == "N") {
        if (par.avisarItemRepetidoNoPedido) {
            const std::string& s = existente->atual.STATUS;
            std::string pergunta;
            if (s == "E") pergunta = "Atenção! Este item já consta no pedido. Deseja lançá-lo mesmo assim?";
            if (s == "C")
                pergunta = "Atenção! Este item já consta no pedido e está cancelado. Deseja lançá-lo mesmo assim?";
            if (s == "F")
                pergunta =
                    "Atenção! Este item já consta no pedido e está aguardando conferência de entrada. Deseja "
                    "lançá-lo mesmo assim?";
            if (!pergunta.empty() &&
                ui::ShowMessageBox(pergunta, "Lançar item", ui::MsgIcon::Question, ui::mbYesNo) != ui::mrYes) {
                LimparEntradaItem();
                foco = TCampoPedido::CodigoProduto;
                rtl::Abort();
            }
        }
    } else if (existente && (regra == "S" || regra == "A")) {
        if (remocao) {
            ExcluirItem(existente->atual.ITEM_ID);
            return;
        }
        alvo = existente->atual.STATUS == "E" ? existente : documento_.LocalizarItemProduto(r.CodProduto, 1);
        mesclando = alvo != nullptr;
    }
    std::optional<TItemPedidoLinha> anterior;
    bool nova = false;
    if (!alvo) {
        if (std::fabs(r.Qtde) <= kTol)
            throw app::EValidationError("Não é possível lançar um novo item com a qtde zero");
        TItemPedidoLinha novo;
        novo.PEDIDO_ID = documento_.Cabecalho().ID;
        novo.ITEM_ID = estado.FUltimoItem + 1;
        novo.QTDE = 0;
        novo.ACODEMPRESA = ambiente_.empresa;
        novo.DATAINCLUSAO = rtl::Now();
        novo.QTDE_DECIMAIS_QTDE = par.venderItemCom3DecimaisQtde ? 3 : 2;
        novo.QTDE_DECIMAIS_VALORUNIT = par.precosDigitos;
        novo.PRODUTO_ID = r.CodProduto;
        novo.DESC_STATUS = "Regular/Emitido";
        novo.DESC_PRAZO_ENTREGA = "Imediato";
        ++estado.FUltimoItem;
        alvo = &documento_.AdicionarItem(novo);
        nova = true;
    } else {
        anterior = alvo->atual;
    }
    const std::int32_t itemId = alvo->atual.ITEM_ID;
    TItemPedidoLinha& i = alvo->atual;
    if ((mesclando && regra == "S") || par.codCliente == 7)
        i.QTDE = i.QTDE + r.Qtde;
    else
        i.QTDE = r.Qtde;
    i.DULTIMACOMPRA = r.DUltimaCompra;
    i.ADESCRICAO = r.Descricao;
    i.AREFERENCIA = r.Referencia;
    i.AUNIDADE = r.Unidade;
    i.ASITUACAOTRIB = r.SituacaoTrib;
    i.TIPOPRODUTO = r.TipoProduto;
    i.VALORUNIT = r.ValorUnit;
    i.DESCONTO = r.Desconto;
    i.DescontoMax = r.DescontoMax;
    i.DescontoAnt = r.DescontoAnt;
    i.FABRICANTE = r.Fabricante;
    i.ACRESCIMO_DESCONTO = r.AcrescimoDesconto;
    i.PRAZO_ENTREGA = r.PrazoEntrega;
    i.COD_SUBSTITUIDO = r.CodSubstituido;
    i.MARCA = r.Marca;
    i.DESCR_SERVICO = r.Descricao;
    i.NPERCIPI = r.PercIPI;
    i.ALEGENDAALIQUOTA = r.LegendaAliquota;
    i.APOSICAOALIQUOTA = rtl::Format("%.2d", r.PosicaoAliquota);
    i.NPESO_BRUTO = static_cast<double>(r.PesoBruto);
    i.NPESO_LIQ = static_cast<double>(r.PesoLiq);
    i.CLASS_FISCAL = r.ClassFiscal;
    i.ALOCALIZACAO = r.Localizacao;
    CalcularValorDescontoItem(i);
    if (!nova) alvo->MarcarAlterada();
    // A row that cannot be posted is put back as it was and the failure reported.
    try {
        if (!AtualizacaoSuspensa()) brevanto::ServicoValidador()->ValidarPercentual(rtl::Variant(i.DESCONTO), true);
    } catch (...) {
        if (nova) {
            documento_.ExcluirItem(itemId);
            --estado.FUltimoItem;
        } else if (auto* l = documento_.LocalizarItem(itemId)) {
            l->atual = *anterior;
        }
        throw;
    }
    AposGravarItem();
}

void TEditorPedido::AposLancarItem(TItemPedido&) {
    documento_.Cabecalho().NVALOR_ENT = 0;
    entrada.descrServ.clear();
    entrada.descrServVisivel = false;
    if (ambiente_.verificarSituacaoCliente) ambiente_.verificarSituacaoCliente();
    if (ambiente_.parametros.codCliente == 4) entrada.rodapeDescrServ.clear();
    foco = TCampoPedido::CodigoProduto;
}

void TEditorPedido::DescartarPedido() {
    estado.FCancelandoPedido = true;
    // The header's pending changes go back to what was stored.
    auto& cabecalho = documento_.LinhaCabecalho();
    if (cabecalho.original) {
        cabecalho.atual = *cabecalho.original;
        cabecalho.estado = TEstadoLinha::Inalterada;
    }
    LimparEntradaItem();
    DefinirValorBruto(0);
    estado.FCancelandoPedido = false;
}

void TEditorPedido::Salvar() {
    if (ambiente_.salvamento) ambiente_.salvamento->Salvar(*this);
}

// ---- item rows and the sequence after a change ---------------------------------------------------

void TEditorPedido::CalcularValorDescontoItem(TItemPedidoLinha& item) const {
    item.VR_DESCONTO = ValorDescontoItem(Regras(), item);
}

void TEditorPedido::GravarItem(TDocumentoPedido::TLinhaItem& linha) {
    if (!AtualizacaoSuspensa())
        brevanto::ServicoValidador()->ValidarPercentual(rtl::Variant(linha.atual.DESCONTO), true);
    linha.MarcarAlterada();
    AposGravarItem();
}

void TEditorPedido::CalcularPesos(double& bruto, double& liquido) const {
    long double b = 0, l = 0;
    for (const auto& linha : documento_.LinhasItens()) {
        if (linha.Excluida() || linha.atual.STATUS != "E") continue;
        b += linha.atual.NPESO_BRUTO;
        l += linha.atual.NPESO_LIQ;
    }
    bruto = static_cast<double>(b);
    liquido = static_cast<double>(l);
}

namespace {
void AtualizarPesos(TEditorPedido& editor) {
    double bruto = 0, liquido = 0;
    editor.CalcularPesos(bruto, liquido);
    editor.Documento().Cabecalho().PESO_BRUTO = bruto;
    editor.Documento().Cabecalho().PESO_LIQ = liquido;
}
}  // namespace

void TEditorPedido::AposGravarItem() {
    if (estado.FCopiandoParaTodos || estado.FAtualizandoPrecos) return;
    AtualizarPesos(*this);
    totais.descontoSubtotal = 0;
    AplicarDescontoPorPecas();
    AtualizarTotais();
    if (!estado.FMesclando && !AtualizacaoSuspensa()) Salvar();
    LimparEntradaItem();
}

void TEditorPedido::ExcluirItem(std::int32_t itemId) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) return;
    if (politica_->RestringeExclusaoMercadorias()) {
        const bool livre =
            ambiente_.autorizacoes->TemPermissao("EXCL_ITEM_PED") && !ambiente_.parametros.usaConferenciaWms;
        const bool servico = linha->atual.TIPOPRODUTO == "2" || linha->atual.TIPOPRODUTO == "3";
        if (!livre && !servico)
            throw core::EOperacaoInvalida(
                "Não é possível excluir uma mercadoria lançada. Por favor, use a opção Cancelar Item.");
    }
    documento_.ExcluirItem(itemId);
    AposExcluirItem();
}

void TEditorPedido::AposExcluirItem() {
    AtualizarPesos(*this);
    totais.descontoSubtotal = 0;
    AplicarDescontoPorPecas();
    AtualizarTotais();
}

void TEditorPedido::AlterarProdutoDaLinha(std::int32_t itemId, const std::string& codigo) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) throw app::ERecNotFoundError(rtl::Format("Erro: O item (%.4d) informado não foi localizado.", itemId));
    auto produto = ambiente_.produtos->Abrir(codigo);
    if (!produto) throw app::ERecNotFoundError(rtl::Format("Produto não cadastrado. Código: %s", codigo));
    TItemPedidoLinha& i = linha->atual;
    int ordinal = -1;
    long double p = ambiente_.parametros.usaTabelaPrecos ? produto->GetPreco(estado.FTabelaPreco)
                                                         : PrecoDoProduto(*produto, i.QTDE, true, ordinal);
    if (cliente_ && cliente_->percAcrescimo > 0.001) p = p + p * cliente_->percAcrescimo / 100.0L;
    i.PRODUTO_ID = produto->codigo;
    i.VALORUNIT = static_cast<double>(core::RoundHalfEven(ambiente_.parametros.precosDigitos, p));
    i.ADESCRICAO = produto->descricao;
    i.DESCR_SERVICO = produto->descricao;
    i.AREFERENCIA = produto->referencia;
    i.AUNIDADE = produto->unidade;
    i.ASITUACAOTRIB = produto->situacaoTrib;
    i.TIPOPRODUTO = produto->tipoProduto;
    i.CLASS_FISCAL = produto->classFiscal;
    i.NPERCIPI = produto->ipiVenda;
    i.ALEGENDAALIQUOTA = produto->legendaAliquota;
    i.APOSICAOALIQUOTA = rtl::Format("%.2d", produto->posicaoAliquota);
    i.FABRICANTE = produto->fabricante;
    i.MARCA = produto->marca;
    i.ALOCALIZACAO = produto->localizacao;
    i.DULTIMACOMPRA = produto->ultimaCompra;
    i.NPESO_BRUTO = i.QTDE * produto->pesoBruto;
    i.NPESO_LIQ = i.QTDE * produto->pesoLiq;
    CalcularValorDescontoItem(i);
    GravarItem(*linha);
}

void TEditorPedido::OrdenarItens(const std::string& campo) {
    std::string n = campo;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (n == "total") {
        ui::MostrarAviso("Não é possivel organizar por este campo.");
        return;
    }
    estado.FIndiceItens = estado.FIndiceItens != n ? n : n + "desc";
}

std::vector<const TItemPedidoLinha*> TEditorPedido::ItensOrdenados() const {
    std::vector<const TItemPedidoLinha*> itens;
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida()) itens.push_back(&l.atual);
    std::string indice = estado.FIndiceItens;
    bool desc = false;
    if (indice.size() > 4 && indice.compare(indice.size() - 4, 4, "desc") == 0 && indice != "adescricao") {
        desc = true;
        indice.resize(indice.size() - 4);
    }
    auto chave = [&](const TItemPedidoLinha* i) -> std::pair<double, std::string> {
        if (indice == "qtde") return {i->QTDE, {}};
        if (indice == "valorunit") return {i->VALORUNIT, {}};
        if (indice == "desconto") return {i->DESCONTO, {}};
        if (indice == "vr_desconto") return {i->VR_DESCONTO, {}};
        if (indice == "produto_id") return {0, i->PRODUTO_ID};
        if (indice == "areferencia") return {0, i->AREFERENCIA};
        if (indice == "adescricao") return {0, i->ADESCRICAO};
        if (indice == "descr_servico") return {0, i->DESCR_SERVICO};
        if (indice == "aunidade") return {0, i->AUNIDADE};
        if (indice == "status") return {0, i->STATUS};
        return {static_cast<double>(i->ITEM_ID), {}};
    };
    std::stable_sort(itens.begin(), itens.end(), [&](const TItemPedidoLinha* a, const TItemPedidoLinha* b) {
        return desc ? chave(b) < chave(a) : chave(a) < chave(b);
    });
    return itens;
}

void TEditorPedido::ExcluirItemDaGrade(std::int32_t itemId) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) return;
    if (linha->atual.ID_PEDIDO_ORIG) {
        ui::MostrarAviso("Não é possivel excluir um produto que pertenca a outro pedido!");
        return;
    }
    ExcluirItem(itemId);
}

int TEditorPedido::CorDaLinha(const TItemPedidoLinha& item) {
    if (item.STATUS == "C") return 0xCACAFF;
    if (item.STATUS == "F") return 0x9FCFFF;
    if (item.ID_PEDIDO_ORIG) return 0xFFDDDD;
    return -1;
}

void TEditorPedido::DefinirPrazoEntrega(std::int32_t itemId, std::int32_t dias) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) return;
    if (dias < 0 || dias > 365)
        throw app::EValidationError("Valor inválido. Deve estar entre 0 (Imediata) e 365 (Dias).");
    linha->atual.PRAZO_ENTREGA = dias;
    switch (dias) {
        case 0:
            linha->atual.DESC_PRAZO_ENTREGA = "Imediato";
            break;
        case 1:
            linha->atual.DESC_PRAZO_ENTREGA = "24 Horas";
            break;
        case 2:
            linha->atual.DESC_PRAZO_ENTREGA = "48 Horas";
            break;
        default:
            linha->atual.DESC_PRAZO_ENTREGA = std::to_string(dias) + " Dias";
    }
    GravarItem(*linha);
}

void TEditorPedido::DefinirPedidoCompraCliente(std::int32_t itemId, const std::string& numero,
                                               const std::string& item) {
    auto* linha = documento_.LocalizarItem(itemId);
    if (!linha) return;
    for (char c : numero)
        if (!(c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
              (c >= 'a' && c <= 'z')))
            throw core::EValidationError("Valor informado inválido. Só são permitidos números ou letras.");
    for (char c : item)
        if (c < '0' || c > '9') throw core::EValidationError("Valor informado inválido. Só serão permitidos números.");
    linha->atual.NUM_PED_CPR = numero;
    if (item.empty())
        linha->atual.NUM_IT_PED_CPR.reset();
    else
        linha->atual.NUM_IT_PED_CPR = std::stoi(item);
    GravarItem(*linha);
}

void TEditorPedido::SelecionarTabelaPrecos() {
    if (!ambiente_.parametros.usaTabelaPrecos) return;
    if (documento_.TemItens())
        throw core::EOperationError("Não é possível selecionar uma tabela de preços se a venda estiver em andamento.");
    int ordinal = estado.FTabelaPreco;
    if (dialogos.selecionarTabelaPrecos && dialogos.selecionarTabelaPrecos(ordinal)) estado.FTabelaPreco = ordinal;
    MostrarTabelaPreco(estado.FTabelaPreco);
    documento_.Cabecalho().COD_TABELA_PRECO =
        brevanto::TabelaPrecoToStr(static_cast<brevanto::TTabelaPreco>(estado.FTabelaPreco));
    documento_.EditarCabecalho();
}

void TEditorPedido::AtualizarPoliticaPrecos() {
    const TParametrosPedido& par = ambiente_.parametros;
    // Everything the walk changes, so that a failure on one row undoes it all.
    const std::vector<TDocumentoPedido::TLinhaItem> itensAntes = documento_.LinhasItens();
    const TLinha<TPedidoCabecalho> cabecalhoAntes = documento_.LinhaCabecalho();
    const bool edicaoAntes = documento_.CabecalhoEmEdicao();
    const int tabelaAntes = estado.FTabelaPreco;
    estado.FAtualizandoPrecos = true;
    try {
        if (par.usaTabelaPrecos) {
            int ordinal = estado.FTabelaPreco;
            if (dialogos.selecionarTabelaPrecos && dialogos.selecionarTabelaPrecos(ordinal))
                estado.FTabelaPreco = ordinal;
            else
                estado.FTabelaPreco = 1;
            documento_.EditarCabecalho();
            documento_.Cabecalho().COD_TABELA_PRECO =
                brevanto::TabelaPrecoToStr(static_cast<brevanto::TTabelaPreco>(estado.FTabelaPreco));
        }
        for (auto& linha : documento_.LinhasItens()) {
            if (linha.Excluida()) continue;
            TItemPedidoLinha& i = linha.atual;
            auto produto = ambiente_.produtos->Abrir(i.PRODUTO_ID);
            if (!produto) throw app::ERecNotFoundError(rtl::Format("Produto não cadastrado. Código: %s", i.PRODUTO_ID));
            if (produto->IsServico()) continue;
            long double p;
            if (par.usaTabelaPrecos) {
                p = produto->GetPreco(estado.FTabelaPreco);
            } else {
                int ordinal = -1;
                p = PrecoDoProduto(*produto, i.QTDE, false, ordinal);
            }
            i.VALORUNIT = static_cast<double>(p);
            i.DESCONTO = 0;
            CalcularValorDescontoItem(i);
            linha.MarcarAlterada();
        }
    } catch (...) {
        documento_.LinhasItens() = itensAntes;
        documento_.LinhaCabecalho() = cabecalhoAntes;
        if (!edicaoAntes && documento_.CabecalhoEmEdicao()) {
            // The header goes back as it was; its edit mode stays (harmless).
        }
        estado.FTabelaPreco = tabelaAntes;
        estado.FAtualizandoPrecos = false;
        throw;
    }
    estado.FAtualizandoPrecos = false;
    AtualizarTotais();
    if (!estado.FMesclando && !AtualizacaoSuspensa()) Salvar();
    LimparEntradaItem();
}

// ---- item cancellation --------------------------------------------------------------------

void TEditorPedido::VerificarUltimoItemAtivo() const {
    int regulares = 0;
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") ++regulares;
    if (regulares == 1) throw core::EOperacaoInvalida("Não é possível cancelar todos os itens do PV/DAV.");
}

void TEditorPedido::CancelarItem() {
    if (!documento_.TemItens()) {
        ui::ShowMessageBox("Não há itens no pedido", "Cancelar item", ui::MsgIcon::Information, ui::mbOk);
        rtl::Abort();
    }
    if (documento_.SomenteLeitura()) {
        ui::ShowMessageBox("Não é possível executar operação. O pedido encontra-se como [Somente Leitura]",
                           "Cancelar item", ui::MsgIcon::Information, ui::mbOk);
        rtl::Abort();
    }
    ExecutarCancelamento(
        "P_CANC_IT_PEDI",
        "Você não tem permissão para cancelar item do pedido. \r\nPara continuar, solicite a autorização",
        !politica_->Orcamento(), true);
}

void TEditorPedido::CancelarItemSemConferencia() {
    ExecutarCancelamento("P_CAN_IT_PED_SC",
                         "Você não tem permissão para cancelar item do pedido sem conferência. \r\nPara continuar, "
                         "digite as credenciais de quem tenha",
                         true, false);
}

void TEditorPedido::ExecutarCancelamento(const std::string& chave, const std::string& mensagem, bool exigeDireito,
                                         bool comConferencia) {
    VerificarUltimoItemAtivo();
    auto& autorizacoes = *ambiente_.autorizacoes;
    if (exigeDireito && !autorizacoes.TemPermissao(chave) && !autorizacoes.Autorizar(chave, mensagem))
        throw core::ESecurityError("Acesso negado");
    std::string novoStatus = "C";
    if (comConferencia && ambiente_.parametros.usaConferenciaWms && !estado.FNovoDocumento && !politica_->Orcamento())
        novoStatus = "F";
    const bool exigirMotivo = !politica_->Orcamento() && !ambiente_.parametros.permitirCancelarItemSemMotivo;
    std::int32_t item = 0;
    std::string motivo;
    if (!dialogos.cancelarItem || !dialogos.cancelarItem(item, motivo, estado.FUltimoItem, exigirMotivo)) return;
    auto* linha = documento_.LocalizarItem(item);
    if (!linha) throw app::ERecNotFoundError(rtl::Format("Erro: O item (%.4d) informado não foi localizado.", item));
    if (linha->atual.STATUS == "C")
        throw core::EOperacaoInvalida(rtl::Format("Erro: O item (%.4d) informado já está cancelado.", item));
    if (linha->atual.STATUS == "F" && novoStatus == "F")
        throw core::EOperacaoInvalida(
            rtl::Format("Erro: O item (%.4d) informado já está aguardando conferência.", item));
    linha->atual.STATUS = novoStatus;
    linha->atual.DESC_STATUS = novoStatus == "C" ? "Cancelado" : "Ag. Conferência de Entrada";
    linha->atual.MOTIVO_CANCELAMENTO = motivo;
    GravarItem(*linha);
    if (ambiente_.verificarSituacaoCliente) ambiente_.verificarSituacaoCliente();
}

// ---- totals ----------------------------------------------------------------------------------

void TEditorPedido::SuspenderAtualizacao(bool suspender) {
    if (suspender)
        ++estado.FBloqueioItens;
    else if (estado.FBloqueioItens > 0)
        --estado.FBloqueioItens;
}

void TEditorPedido::AtualizarTotais() {
    if (AtualizacaoSuspensa()) return;
    const TSomasItens s = SomarItens(Regras(), documento_);
    totais.qtdeItens = s.qtdeItens;
    totais.descontoItems = s.descontoItens;
    totais.acrescimoItems = s.acrescimoItens;
    totais.vrServicos = s.valorServicos;
    totais.vrIPI = s.valorIPI;
    totais.rodapeQtde = rtl::FormatFloat("###,###,##0.00##", s.qtdeTotal);
    DefinirValorBruto(s.valorBruto);
    AtualizarResumoParcelas();
}

void TEditorPedido::DefinirValorBruto(double valor) {
    totais.valorPedido = valor;
    RecalcularValorLiquido();
}

double TEditorPedido::CalcularTotais() {
    const TSomasItens s = SomarItens(Regras(), documento_);
    const long double subtotal = static_cast<long double>(totais.valorPedido) - totais.descontoItems +
                                 totais.acrescimoItems + documento_.Cabecalho().VR_FRETE + s.valorIPI;
    totais.subtotal = static_cast<double>(core::RoundHalfEven(2, subtotal));
    long double liquido;
    if (totais.tipoDesconto == 1)
        liquido = subtotal - totais.descontoSubtotal;
    else
        liquido = core::RoundHalfEven(2, (1.0L - totais.descontoSubtotal / 100.0L) * subtotal);
    if (liquido < -kTol) {
        totais.tipoDesconto = 1;
        AtualizarDescontoSubtotal();
        totais.descontoSubtotal = 0;
        ui::MostrarAviso("ATENÇÃO! O total ficará negativo");
    }
    return static_cast<double>(liquido);
}

void TEditorPedido::RecalcularValorLiquido() {
    if (!totais.visivel) return;
    long double a = CalcularTotais();
    const double taxa = formaPgto_ ? formaPgto_->taxaJuros : 0;
    const int prazoLivre = formaPgto_ ? formaPgto_->prazoMedMin : 0;
    auto semJuros = [&] {
        if (AcrescimoManual())
            a += totais.acrescimo;
        else
            totais.acrescimo = 0;
    };
    if (ambiente_.parametros.calcularJurosComposto) {
        if (taxa <= kTol || AcrescimoManual()) {
            semJuros();
        } else {
            totais.acrescimo = estado.FCarregando ? documento_.Cabecalho().NVALORACRES : TotalJurosParcelas();
            a += totais.acrescimo;
        }
    } else {
        if (prazoLivre >= totais.prazoMedio || AcrescimoManual()) {
            semJuros();
        } else {
            const long double base = parcelas.modo == 0 ? totais.subtotal : totais.parcelado;
            totais.acrescimo = estado.FCarregando
                                   ? documento_.Cabecalho().NVALORACRES
                                   : static_cast<double>(core::RoundHalfEven(
                                         2, base * (taxa * (totais.prazoMedio - prazoLivre) / 30.0L) / 100.0L));
            a += totais.acrescimo;
        }
    }
    totais.valorLiquido = static_cast<double>(core::RoundHalfEven(2, a));
}

void TEditorPedido::AtualizarDescontoSubtotal() {
    if (totais.tipoDesconto == 0) {
        totais.descontoSubtotalCasas = 7;
        totais.descontoSubtotal =
            std::fabs(totais.valorPedido) <= kTol
                ? 0
                : static_cast<double>(core::RoundHalfEven(
                      7, GetValorDesconto() / static_cast<long double>(totais.valorPedido) * 100.0L));
    } else {
        totais.descontoSubtotalCasas = 2;
        totais.descontoSubtotal = GetValorDesconto();
    }
}

double TEditorPedido::PercentualDesconto() {
    if (totais.tipoDesconto == 0) return totais.descontoSubtotal;
    if (totais.subtotal <= 0) return totais.subtotal;
    return static_cast<double>(GetValorDesconto() / static_cast<long double>(totais.valorPedido) * 100.0L);
}

double TEditorPedido::ValorLiquidoMercadorias() const {
    return static_cast<double>(static_cast<long double>(totais.valorLiquido) - totais.acrescimo -
                               documento_.Cabecalho().VR_FRETE - totais.vrIPI);
}

void TEditorPedido::TransferirTotaisCabecalho() {
    auto& c = documento_.Cabecalho();
    c.NVALORBRUTO = totais.valorPedido;
    c.NVALORDESCIT = totais.descontoItems;
    c.NVALORDESC = GetValorDesconto();
    c.NVALORACRES = totais.acrescimo;
    c.NVALORIPI = totais.vrIPI;
    c.VALORPEDIDO = totais.valorLiquido;
    c.PERCENTUALDESCONTO = PercentualDesconto();
    documento_.EditarCabecalho();
}

// ---- discounts and surcharges ------------------------------------------------------------------

double TEditorPedido::DescontoMaximoClasse(bool aVista, const TProdutoPedido& produto) const {
    if (!produto.classe) return 0;
    return aVista ? produto.descMaxClasse : produto.descMaxClasseAP;
}

double TEditorPedido::DescontoMaximo(const std::string& codigo, bool precoAPrazo, double quantidade, bool definirPreco,
                                     bool abrirProduto, TItemPedidoLinha* linha) {
    if (abrirProduto) {
        if (const std::optional<TProdutoPedido> aberto = ambiente_.produtos->Abrir(codigo))
            return DescontoMaximoProduto(*aberto, precoAPrazo, quantidade, definirPreco, linha);
    }
    const TProdutoPedido& produto = ProdutoAtual();
    return DescontoMaximoCalculado(produto, quantidade, produto.tabela[1]);
}

double TEditorPedido::DescontoMaximoProduto(const TProdutoPedido& produto, bool precoAPrazo, double quantidade,
                                            bool definirPreco, TItemPedidoLinha* linha) {
    long double r = 0;
    if (definirPreco) {
        const double w = produto.qtdeAtacado;
        if (w != 0 && quantidade >= w)
            r = precoAPrazo ? produto.tabela[5] : produto.tabela[4];
        else
            r = precoAPrazo ? produto.tabela[1] : produto.tabela[0];
        if (cliente_ && cliente_->classeAbc == "A") r = produto.tabela[2];
        if (cliente_ && cliente_->classeAbc == "B") r = produto.tabela[3];
        if (linha) linha->VALORUNIT = static_cast<double>(r);
    }
    return DescontoMaximoCalculado(produto, quantidade, r);
}

double TEditorPedido::DescontoMaximoCalculado(const TProdutoPedido& produto, double quantidade, long double r) const {
    const TParametrosPedido& par = ambiente_.parametros;
    const double limiteClasse = DescontoMaximoClasse(PagamentoAVista(), produto);
    const double limitePgto = formaPgto_ ? formaPgto_->descontoMax : 0;
    double limiteEmpresa = par.maiorDescUnit;
    if (std::fabs(par.maiorDescUnit) <= kTol)
        limiteEmpresa = par.maiorDescGlobal;
    else if (std::fabs(par.maiorDescGlobal) > kTol)
        limiteEmpresa = std::min(par.maiorDescUnit, par.maiorDescGlobal);
    double resultado = brevanto::TDesconto::GetMenorDescontoMaximo(produto.descontoProprio, limiteClasse, limitePgto,
                                                                   limiteEmpresa, quantidade, produto.qtdeAtacado);
    if (cliente_) {
        if (cliente_->classeAbc == "A" && static_cast<long double>(produto.tabela[2]) == r) resultado = 0;
        if (cliente_->classeAbc == "B" && static_cast<long double>(produto.tabela[3]) == r) resultado = 0;
    }
    return resultado;
}

double TEditorPedido::ValorDescontoMaximoPedido() {
    long double soma = 0;
    const TRegrasValores regras = Regras();
    for (auto& linha : documento_.LinhasItens()) {
        if (linha.Excluida() || linha.atual.STATUS != "E") continue;
        double m = DescontoMaximo(linha.atual.PRODUTO_ID, false, linha.atual.QTDE, false, true);
        if (m < 0) m = 0;
        soma =
            core::RoundHalfEven(4, soma + ValorBrutoItem(regras, linha.atual) * static_cast<long double>(m) / 100.0L);
    }
    return static_cast<double>(soma);
}

void TEditorPedido::HabilitarDescontoSubtotal() {
    const int pers = ambiente_.parametros.codCliente;
    if ((pers == 4 || pers == 23) && cliente_ && cliente_->classeAbc == "A" &&
        !ambiente_.autorizacoes->SolicitarSenhaSupervisor())
        throw app::EValidationError("Não é possível dar desconto para esse tipo de cliente");
    totais.tipoDescontoHabilitado = true;
    totais.tipoDesconto = 0;
    AtualizarDescontoSubtotal();
    totais.descontoSubtotalHabilitado = true;
    foco = TCampoPedido::DescontoSubtotal;
}

void TEditorPedido::BloquearDescontoSubtotal() {
    totais.descontoSubtotalHabilitado = false;
    totais.tipoDescontoHabilitado = false;
}

void TEditorPedido::SairDescontoSubtotal() {
    if (totais.descontoSubtotal < -kTol) {
        foco = TCampoPedido::DescontoSubtotal;
        throw app::EValidationError("Desconto inválido");
    }
    AplicarDescontoSubtotal();
}

void TEditorPedido::AplicarDescontoSubtotal() {
    const TParametrosPedido& par = ambiente_.parametros;
    auto& autorizacoes = *ambiente_.autorizacoes;
    if (par.codCliente == 29 && !autorizacoes.SolicitarSenhaSupervisor()) {
        totais.descontoSubtotal = 0;
        return;
    }
    if (totais.valorLiquido > kTol) {
        const double v = totais.descontoSubtotal;
        totais.descontoSubtotal = 0;
        RecalcularValorLiquido();
        totais.descontoSubtotal = v;
        const double bruto = totais.valorPedido;
        const double p = totais.tipoDesconto == 1 ? (bruto != 0 ? v / bruto * 100.0 : 0) : v;
        if (p > 0.001 && FormaPgtoAFaturar()) {
            totais.descontoSubtotal = 0;
            throw app::ESecurityPolicyError("Não é permitido descontos em pedidos a faturar");
        }
        double x = 0;
        bool extra = p > par.maiorDescGlobal + kTol;
        if (!extra) {
            x = ValorDescontoMaximoPedido();
            extra = std::fabs(x) > kTol && bruto * p / 100.0 > x + kTol;
        }
        if (extra) {
            const std::int32_t numero = documento_.Cabecalho().NUMERO;
            if (autorizacoes.TemPermissao("AUT_DESC_EXTRA")) {
                RegistrarAutorizacaoLog(rtl::Format(
                    "Usuário com permissão para aplicar descontos extras no %s por %.3d-%s. Nº DAV = %.10d.", Sigla(),
                    ambiente_.usuarioCodigo, ambiente_.usuarioNome, numero));
            } else {
                auto quem = autorizacoes.Autorizar("AUT_DESC_EXTRA",
                                                   "Você não tem permissão para dar descontos extras.\r\nPara "
                                                   "continuar, digite as credenciais de quem tenha.");
                if (!quem) {
                    if (std::fabs(x) <= kTol) x = ValorDescontoMaximoPedido();
                    totais.descontoSubtotal = 0;
                    foco = TCampoPedido::DescontoSubtotal;
                    throw app::EValidationError(rtl::Format(
                        "Desconto maior que o máximo permitido. Esta negociação não é autorizada\r\nDesconto Máximo "
                        "Permitido: %.2f%%",
                        bruto != 0 ? x / bruto * 100.0 : 0.0));
                }
                RegistrarAutorizacaoLog(rtl::Format("Autorizado descontos extras no %s por %.3d-%s. Nº DAV = %.10d.",
                                                    Sigla(), quem->codigo, quem->nome, numero));
            }
        }
        if (par.equiparadaIndustria || par.recalcDescUnitNoDescSubTotal) {
            RatearDescontoSubtotal();
            totais.descontoSubtotal = 0;
        }
    }
    BloquearDescontoSubtotal();
    AtualizarTotais();
    RecalcularValorLiquido();
}

void TEditorPedido::RatearDescontoSubtotal() {
    const double campo = totais.descontoSubtotal;
    const double bruto = totais.valorPedido;
    const double p = totais.tipoDesconto == 1 ? (bruto != 0 ? campo / bruto * 100.0 : 0) : campo;
    std::vector<TDocumentoPedido::TLinhaItem*> linhas;
    for (auto& l : documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") linhas.push_back(&l);
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const auto* a, const auto* b) { return a->atual.VALORUNIT < b->atual.VALORUNIT; });
    for (auto* l : linhas) {
        l->atual.DESCONTO = p;
        CalcularValorDescontoItem(l->atual);
        l->MarcarAlterada();
    }
    if (totais.tipoDesconto == 1 && !linhas.empty()) {
        long double soma = 0;
        for (std::size_t k = 0; k + 1 < linhas.size(); ++k) soma += linhas[k]->atual.VR_DESCONTO;
        TItemPedidoLinha& ultima = linhas.back()->atual;
        ultima.VR_DESCONTO = static_cast<double>(core::RoundHalfEven(2, campo - soma));
        if (std::fabs(ultima.VR_DESCONTO) > kTol && ultima.QTDE != 0 && ultima.VALORUNIT != 0)
            ultima.DESCONTO = ultima.VR_DESCONTO / ultima.QTDE / ultima.VALORUNIT * 100.0;
    }
}

void TEditorPedido::ReprecificarItens(bool precoAPrazo, bool limparDescontos) {
    for (auto& l : documento_.LinhasItens()) {
        if (l.Excluida()) continue;
        auto produto = ambiente_.produtos->Abrir(l.atual.PRODUTO_ID);
        if (!produto) continue;
        if (precoAPrazo)
            l.atual.VALORUNIT = produto->tabela[1];
        else
            l.atual.VALORUNIT = ambiente_.parametros.codCliente == 29 ? produto->tabela[0] : produto->tabela[4];
        if (limparDescontos) l.atual.DESCONTO = 0;
        if (!estado.FLancandoItem) CalcularValorDescontoItem(l.atual);
        l.MarcarAlterada();
    }
}

void TEditorPedido::AplicarDescontoPorPecas() {
    if (AtualizacaoSuspensa() || !ambiente_.parametros.descontoPorPecas) return;
    const TSomasItens s = SomarItens(Regras(), documento_);
    ReprecificarItens(!(s.qtdeRegular >= ambiente_.parametros.qtdePecasParaDesconto), false);
    AtualizarTotais();
}

void TEditorPedido::RemoverDescontos() {
    totais.valorLiquido = totais.valorPedido;
    ReprecificarItens(true, true);
    AtualizarTotais();
    totais.descontoItems = 0;
    RecalcularValorLiquido();
}

void TEditorPedido::RefazerNegociacao() {
    SuspenderAtualizacao(true);
    try {
        if (documento_.TemItens()) {
            const bool aVista = PagamentoAVista();
            if (aVista) documento_.ExcluirParcelas();
            for (auto& l : documento_.LinhasItens()) {
                if (l.Excluida()) continue;
                TItemPedidoLinha& i = l.atual;
                double n = DescontoMaximo(i.PRODUTO_ID, !aVista, i.QTDE, true, true, &i);
                if (n < 0) n = 0;
                const double novo = i.DescontoMax > kTol ? n * i.DESCONTO / i.DescontoMax : 0;
                if (i.DESCONTO > kTol) {
                    i.DescontoAnt = i.DESCONTO;
                    i.DESCONTO = novo;
                    i.DescontoMax = n;
                }
                CalcularValorDescontoItem(i);
                l.MarcarAlterada();
            }
        }
    } catch (...) {
        SuspenderAtualizacao(false);
        throw;
    }
    SuspenderAtualizacao(false);
    totais.descontoSubtotal = 0;
    AtualizarTotais();
    RecalcularValorLiquido();
}

void TEditorPedido::DescontoPercentual() {
    double v = totais.descontoSubtotal;
    totais.descontoSubtotal = 0;
    foco = TCampoPedido::CodigoProduto;
    if (!dialogos.obterNumero || !dialogos.obterNumero("Desconto", "Percentual de Desconto (%)", v, 2)) return;
    if (v > 100 + kTol) throw app::EValidationError("Desconto Inválido");
    totais.tipoDesconto = 0;
    totais.descontoSubtotal = v;
    AplicarDescontoSubtotal();
    RecalcularValorLiquido();
    FLogSysTemp.Adicionar("actDescontoPercExecute",
                          "Opção (Desconto Sub Total: " + rtl::FormatFloat("##0.00%", v) + ") autorizado por: (" + ")");
}

void TEditorPedido::DescontoValor() {
    double v = totais.descontoSubtotal;
    totais.descontoSubtotal = 0;
    foco = TCampoPedido::CodigoProduto;
    const bool aceito = dialogos.obterNumero && dialogos.obterNumero("Desconto", "Valor do Desconto ($)", v, 2);
    if (aceito) {
        if (v > totais.valorLiquido + kTol) throw app::EValidationError("Desconto inválido");
        totais.descontoSubtotal = 0;
        RecalcularValorLiquido();
        totais.tipoDesconto = 1;
        AtualizarDescontoSubtotal();
        totais.descontoSubtotal = v;
        AplicarDescontoSubtotal();
        AtualizarTotais();
        RecalcularValorLiquido();
    }
    FLogSysTemp.Adicionar(
        "actMudarValorLiqExecute",
        "Opção (Desconto Por Valor no Sub Total: " + rtl::FormatFloat("###,##0.00", v) + ") autorizado por: (" + ")");
}

void TEditorPedido::EliminarCentavos() {
    long double s = 0;
    for (const auto& l : documento_.LinhasItens()) {
        if (l.Excluida() || l.atual.STATUS != "E") continue;
        const double m = DescontoMaximo(l.atual.PRODUTO_ID, false, l.atual.QTDE, false, true);
        s += core::RoundHalfEven(2, m * (static_cast<long double>(l.atual.QTDE) * l.atual.VALORUNIT) / 100.0L);
    }
    const long double n = totais.valorLiquido;
    const long double c = core::RoundHalfEven(2, n - std::trunc(n));
    const long double g = totais.valorPedido;
    auto aplicar = [&](long double valor) {
        foco = TCampoPedido::CodigoProduto;
        totais.tipoDesconto = 1;
        AtualizarDescontoSubtotal();
        totais.descontoSubtotal = static_cast<double>(valor);
        RecalcularValorLiquido();
    };
    if (g - s > n - c + kTol) {
        const int resposta = ui::ConfirmarSimNaoCancelar(
            "O desconto dado será maior do que o permitido. Deseja continuar?\r\nCaso contrário, será dado o maior "
            "desconto possível",
            "Atenção");
        if (resposta == ui::mrYes) {
            if (!ambiente_.autorizacoes->SolicitarSenhaSupervisor())
                throw app::ESecurityPolicyError("Operação não autorizada");
            foco = TCampoPedido::CodigoProduto;
            totais.tipoDesconto = 1;
            AtualizarDescontoSubtotal();
            totais.descontoSubtotal = static_cast<double>(core::RoundHalfEven(2, totais.descontoSubtotal + c));
            RecalcularValorLiquido();
        } else if (resposta == ui::mrNo) {
            const long double h = n - (g - s);
            if (h < 0)
                throw app::EValidationError(
                    "Não foi possível dar o desconto pois o valor líquido já é menor do que o permitido");
            aplicar(core::RoundHalfEven(2, h));
        }
        return;
    }
    foco = TCampoPedido::CodigoProduto;
    totais.tipoDesconto = 1;
    AtualizarDescontoSubtotal();
    totais.descontoSubtotal = static_cast<double>(core::RoundHalfEven(2, totais.descontoSubtotal + c));
    RecalcularValorLiquido();
}

void TEditorPedido::HabilitarDescontoUnitario() {
    if (!entrada.descontoHabilitado) {
        if (!entrada.produto) throw app::ERecNotFoundError("Informe um produto/serviço válido e tente novamente");
        auto& autorizacoes = *ambiente_.autorizacoes;
        const TProdutoPedido& p = *entrada.produto;
        const std::int32_t numero = documento_.Cabecalho().NUMERO;
        if (autorizacoes.TemPermissao("DARDESCUNIT")) {
            RegistrarAutorizacaoLog(rtl::Format(
                "Usuário com permissão para acessar o desconto unitário para o item %s-%s no %s por %.3d-%s. Nº DAV = "
                "%.10d.",
                p.codigo, p.descricao, Sigla(), ambiente_.usuarioCodigo, ambiente_.usuarioNome, numero));
        } else {
            auto quem = autorizacoes.Autorizar("DARDESCUNIT",
                                               "Você não tem permissão para dar desconto unitário.\r\nPara continuar, "
                                               "digite as credenciais de quem tenha.");
            if (!quem) {
                entrada.desconto = 0;
                throw app::ESecurityPolicyError(
                    rtl::Format("Acesso ao desconto unitário não autorizado para o item %s-%s", p.codigo, p.descricao));
            }
            RegistrarAutorizacaoLog(
                rtl::Format("Autorizado acesso ao desconto unitário do item %s-%s do %s por %.3d-%s. Nº DAV = %.10d.",
                            p.codigo, p.descricao, Sigla(), quem->codigo, quem->nome, numero));
        }
    }
    entrada.descontoHabilitado = true;
    foco = TCampoPedido::Desconto;
}

void TEditorPedido::HabilitarAcrescimo() {
    auto nome = ambiente_.autorizacoes->SolicitarSenhaSupervisor();
    if (!nome) return;
    totais.acrescimoHabilitado = true;
    totais.prazoMedio = 0;
    foco = TCampoPedido::Acrescimo;
    AcrescimoManual() = true;
    FLogSysTemp.Adicionar("actHabilitaAcrescimoExecute", "Acrescimo no Sub Total de: (" +
                                                             rtl::FormatFloat("#,##0.00", totais.acrescimo) +
                                                             "), autorizado por: (" + *nome + ")");
}

void TEditorPedido::SairAcrescimoItens() {
    if (totais.acrescimoItems < 0) {
        foco = TCampoPedido::Acrescimo;
        throw app::EValidationError("Acréscimo inválido");
    }
}

void TEditorPedido::SairAcrescimo() {
    totais.acrescimoHabilitado = false;
    RecalcularValorLiquido();
}

// ---- stock shortage ------------------------------------------------------------------------------

TCompraPendente TEditorPedido::ConsultarCompraPendente(const std::string& codigo) {
    return ambiente_.produtos ? ambiente_.produtos->ConsultarCompraPendente(codigo) : TCompraPendente{};
}

void TEditorPedido::VerificarEstoque(const TProdutoPedido& produto, double quantidade) {
    politica_->VerificarEstoque(*this, produto, quantidade);
}

void TEditorPedido::VerificarEstoquePadrao(const TProdutoPedido& produto, double x) {
    const TParametrosPedido& par = ambiente_.parametros;
    const int tipo = par.tipoAlertaFaltaEstoque;
    if (tipo == 0 || !produto.tipoEstocavel || !produto.ControlaEstoque() || produto.codigo == par.produtoCoringa)
        return;
    if (Compras().ExisteSolicitacaoAberta(produto.codigo)) return;
    if (produto.nestoquemin <= 0.001) return;
    const double limite = tipo == 1 ? std::max(produto.nestoquemin, produto.npontoressup) : produto.nestoquemin;
    const double q = documento_.QtdeLancadaProduto(produto.codigo) + x;
    const double resto = produto.estoqueAtual - x;
    const bool alerta = tipo == 1 ? resto < limite - 0.001 : resto <= limite + 0.001;
    if (!alerta) return;
    const TCompraPendente pendente = ConsultarCompraPendente(produto.codigo);
    auto bundle = std::make_shared<core::TBundle>();
    bundle->SetBoolean("alerta_vermelho", false);
    const std::string b = rtl::FloatToStr(pendente.quantidade);
    if (std::fabs(pendente.quantidade - 1) <= 0.001) {
        bundle->SetBoolean("alerta_vermelho", true);
        bundle->SetString("msg",
                          rtl::Format("Atenção!\r\nJá existe %s %s comprada. (Previsão de entrega: %s)\r\nDeseja "
                                      "realizar uma solicitação de compra?",
                                      b, produto.unidade, pendente.previsao));
    } else if (pendente.quantidade > 0.001) {
        bundle->SetBoolean("alerta_vermelho", true);
        bundle->SetString("msg", rtl::Format("Atenção!\r\nJá existem %s %s compradas. (Previsão de entrega: "
                                             "%s)\r\nDeseja realizar uma solicitação de compra?",
                                             b, produto.unidade, pendente.previsao));
    } else if (produto.estoqueAtual <= 0.001) {
        bundle->SetString("msg",
                          "Atenção!\r\nNão há estoque disponível pra venda deste item.\r\nDeseja realizar uma "
                          "solicitação de compra?");
    }
    const std::string solicitante = ambiente_.nomeVendedor ? ambiente_.nomeVendedor() : std::string();
    const double qtde = produto.nestoquemin > 0 ? q : 1;
    bundle->SetString("nome_solicitador", solicitante);
    bundle->SetString("produto_codigo", produto.codigo);
    bundle->SetFloat("produto_qtde", qtde);
    auto& compras = Compras();
    if (!compras.ExisteSolicitacaoEmProcesso(produto.codigo)) {
        compras.AbrirSolicitacao(par.modeloTelaSolicitacaoCompra, bundle);
    } else if (par.enviarSolicCmpAutoCotacao) {
        try {
            compras.IncluirItemCotacaoAutomatica(produto.codigo, solicitante, "", qtde);
        } catch (const std::exception& e) {
            ui::ShowMessageBox(rtl::Format("Não foi possível adicionar o item à cotação. Solicite ao comprador que "
                                           "adicione manualmente\r\nErro: %s",
                                           e.what()),
                               "Solicitação de compra", ui::MsgIcon::Error, ui::mbOk);
        }
    }
}

// ---- instalments ------------------------------------------------------------------------------------

void TEditorPedido::AplicarTipoLancamentoCheques(int modo) {
    if (modo < 0 || modo > 2) throw rtl::Exception("Tipo de lancamento de cheque inválido");
    parcelas.modo = modo;
}

int TEditorPedido::DiasDaParcela(const TParcelaPedido& parcela) const {
    const auto& emissao = documento_.Cabecalho().DATAEMISSAO;
    const double e = emissao ? std::floor(*emissao) : std::floor(rtl::Date());
    return static_cast<int>(std::fabs(std::floor(parcela.DATA) - e));
}

double TEditorPedido::TotalParcelas() const {
    long double s = 0;
    for (const auto& l : documento_.LinhasParcelas())
        if (!l.Excluida()) s += l.atual.VALOR;
    return static_cast<double>(core::RoundHalfEven(4, s));
}

double TEditorPedido::SomaPonderadaParcelas() const {
    // The down payment is paid at once: it weighs with 0 days.
    long double s = 0;
    for (const auto& l : documento_.LinhasParcelas())
        if (!l.Excluida()) s += static_cast<long double>(DiasDaParcela(l.atual)) * l.atual.VALOR;
    return static_cast<double>(s);
}

int TEditorPedido::PrazoMedio() const {
    const long double divisor = static_cast<long double>(TotalParcelas()) + documento_.Cabecalho().NVALOR_ENT;
    if (std::fabs(divisor) <= kTol) return 0;
    return static_cast<int>(core::RoundHalfEven(0, SomaPonderadaParcelas() / divisor));
}

double TEditorPedido::ValorAPrazo() const {
    return static_cast<double>(
        core::RoundHalfEven(4, static_cast<long double>(totais.valorLiquido) - documento_.Cabecalho().NVALOR_ENT));
}

bool TEditorPedido::ParcelasConferem() const {
    if (documento_.QtdeParcelas() == 0) return false;
    long double soma = 0;
    for (const auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        if (l.atual.VALOR <= kTol) return false;
        soma += l.atual.VALOR;
    }
    return soma >= ValorAPrazo() - kTol;
}

void TEditorPedido::AtualizarResumoParcelas() {
    if (estado.FBloqueioCheques > 0) return;
    totais.parcelado = 0;
    const double prazoAntes = totais.prazoMedio;
    totais.prazoMedio = 0;
    if (documento_.QtdeParcelas() > 0) {
        totais.parcelado = TotalParcelas();
        totais.prazoMedio = PrazoMedio();
    }
    // edtPrzMedioChange: a new average term recomputes the net value.
    if (totais.prazoMedio != prazoAntes && !estado.FCarregando) RecalcularValorLiquido();
}

void TEditorPedido::AtualizarTotalParcelas() {
    if (estado.FBloqueioCheques > 0) return;
    totais.parcelado = documento_.QtdeParcelas() > 0 ? TotalParcelas() : 0;
}

void TEditorPedido::SairQtdeDiasCheque() { parcelas.dataCheque = rtl::Now() + parcelas.qtdeDiasCheque; }

void TEditorPedido::PostarParcela(TParcelaPedido parcela, bool nova) {
    estado.FInserindoCheque = nova;
    if (nova) {
        parcela.ID = estado.FProximoIdCheque--;
        parcela.PEDIDO_ID = documento_.Cabecalho().ID;
    }
    if (documento_.Cabecalho().LFATURADO == "T") {
        estado.FInserindoCheque = false;
        throw rtl::Exception("Não é possivel alterar um pedido faturado.");
    }
    documento_.AdicionarParcela(parcela);
    if (nova) estado.FChequesLancados.push_back(std::floor(parcela.DATA));
    estado.FInserindoCheque = false;
}

void TEditorPedido::AdicionarParcela() {
    if (PagamentoAVista()) throw rtl::Exception("Forma de Pagamento é Dinheiro");
    if (!parcelas.dataCheque || std::floor(*parcelas.dataCheque) < std::floor(rtl::Date())) {
        foco = TCampoPedido::DataCheque;
        throw rtl::Exception("Data do cheque não pode estar vazia");
    }
    if (ambiente_.parametros.codCliente != 1 && totais.parcelado + parcelas.valorCheque > totais.subtotal + kTol) {
        foco = TCampoPedido::ValorCheque;
        throw rtl::Exception("Valor do pgto excede o valor da venda");
    }
    const double dia = std::floor(*parcelas.dataCheque);
    if (parcelas.modo == 0 &&
        std::find(estado.FChequesLancados.begin(), estado.FChequesLancados.end(), dia) != estado.FChequesLancados.end())
        throw rtl::Exception("Prazo já lançado!");
    if (parcelas.modo == 2) {
        for (int k = 0; k < parcelas.qtdeParcelas; ++k) {
            TParcelaPedido p;
            p.DATA = std::floor(*parcelas.dataCheque) + parcelas.diasAuto;
            parcelas.dataCheque = *parcelas.dataCheque + parcelas.diasAuto;
            p.VALOR = 0;
            PostarParcela(p, true);
        }
    } else if (parcelas.valorCheque >= -kTol) {
        TParcelaPedido p;
        p.DATA = dia;
        p.VALOR = parcelas.valorCheque;
        PostarParcela(p, true);
    }
    AtualizarResumoParcelas();
    foco = parcelas.modo == 2 ? TCampoPedido::QtdeParcelas : TCampoPedido::QtdeDiasCheque;
    parcelas.valorCheque = 0;
    parcelas.qtdeDiasCheque = 0;
}

void TEditorPedido::LimparParcelas() {
    ++estado.FBloqueioCheques;
    documento_.ExcluirParcelas();
    --estado.FBloqueioCheques;
    estado.FChequesLancados.clear();
    totais.parcelado = 0;
    documento_.Cabecalho().NVALOR_ENT = 0;
    totais.prazoMedio = 0;
    SairQtdeDiasCheque();
    RecalcularValorLiquido();
}

double TEditorPedido::DistribuirParcelas() {
    std::vector<TDocumentoPedido::TLinhaParcela*> linhas;
    for (auto& l : documento_.LinhasParcelas())
        if (!l.Excluida()) linhas.push_back(&l);
    if (linhas.empty()) return 0;
    const std::vector<double> valores = DistribuirValores(static_cast<int>(linhas.size()), ValorAPrazo());
    long double soma = 0;
    for (std::size_t k = 0; k < linhas.size(); ++k) {
        linhas[k]->atual.VALOR = valores[k];
        linhas[k]->atual.GERADO_CONTASRECEB = "F";
        linhas[k]->MarcarAlterada();
        soma += valores[k];
    }
    return static_cast<double>(core::RoundHalfEven(4, soma));
}

void TEditorPedido::ZerarParcelas() {
    for (auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        l.atual.VALOR = 0;
        l.atual.GERADO_CONTASRECEB = "F";
        l.MarcarAlterada();
    }
    juros_.clear();
    AtualizarResumoParcelas();
}

void TEditorPedido::CalcularJurosCompostos() {
    std::vector<double> valores;
    for (const auto& l : documento_.LinhasParcelas())
        if (!l.Excluida()) valores.push_back(l.atual.VALOR);
    const double taxa = formaPgto_ ? formaPgto_->taxaJuros : 0;
    const std::vector<double> finais = AplicarJurosCompostos(valores, taxa);
    juros_.clear();
    for (std::size_t k = 0; k < valores.size(); ++k) juros_.push_back({valores[k], finais[k]});
}

void TEditorPedido::AplicarJurosParcelas() {
    std::size_t k = 0;
    for (auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        if (k < juros_.size()) {
            l.atual.VALOR = static_cast<double>(core::RoundHalfEven(2, juros_[k].second));
            l.MarcarAlterada();
        }
        ++k;
    }
    AtualizarTotalParcelas();
}

double TEditorPedido::TotalJurosParcelas() const {
    long double s = 0;
    for (const auto& j : juros_) s += static_cast<long double>(j.second) - j.first;
    return static_cast<double>(core::RoundHalfEven(4, s));
}

void TEditorPedido::GerarParcelas() {
    if (documento_.QtdeParcelas() == 0)
        throw rtl::Exception("Não é possível gerar os cheques. Não há cheques lançados");
    const bool composto = ambiente_.parametros.calcularJurosComposto;
    if (composto) {
        ZerarParcelas();
        juros_.clear();
        totais.acrescimo = 0;
        AtualizarTotais();
    }
    const double s = DistribuirParcelas();
    if (composto) CalcularJurosCompostos();
    AtualizarResumoParcelas();
    RecalcularValorLiquido();
    if (s != ValorAPrazo()) {
        if (composto)
            AplicarJurosParcelas();
        else
            DistribuirParcelas();
    }
    totais.parcelado = TotalParcelas();
}

// ---- IPedido ----------------------------------------------------------------------------------------

std::int32_t TEditorPedido::GetId() { return documento_.Cabecalho().ID.value_or(0); }

std::string TEditorPedido::GetNomeVendedor() {
    return ambiente_.nomeVendedor ? ambiente_.nomeVendedor() : std::string();
}

int TEditorPedido::GetQtdeItens() { return documento_.QtdeItens(); }

int TEditorPedido::GetQtdeItensEmitidos() {
    int n = 0;
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") ++n;
    return n;
}

int TEditorPedido::GetQtdeItensCancelados() {
    int n = 0;
    for (const auto& l : documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "C") ++n;
    return n;
}

double TEditorPedido::GetTotalDescontoItens() { return SomarItens(Regras(), documento_).descontoItens; }

double TEditorPedido::GetTotalAcrescimoItens() { return SomarItens(Regras(), documento_).acrescimoItens; }

double TEditorPedido::GetValorDesconto() {
    // The surcharges of the items are part of the net value: they are taken
    // back out, so that only the subtotal discount remains.
    const long double v =
        static_cast<long double>(totais.valorPedido) -
        (static_cast<long double>(ValorLiquidoMercadorias()) + totais.descontoItems - totais.acrescimoItems);
    return static_cast<double>(core::TruncTo(-2, v));
}

double TEditorPedido::GetValorLiquidoItem(const TItemPedidoLinha& item) { return ValorLiquidoItem(Regras(), item); }

std::string TEditorPedido::GetCodigoFormaPgto() {
    if (!formaPgto_) return {};
    int n = 0;
    if (!rtl::TryStrToInt(Trim(formaPgto_->codigo), n)) return {};
    return rtl::Format("%.2d", n);
}

void TEditorPedido::SetFormaPgto(const std::string& codigo) {
    int n = 0;
    if (rtl::TryStrToInt(Trim(codigo), n))
        for (const auto& f : formasPgtoDisponiveis) {
            int m = 0;
            if (rtl::TryStrToInt(Trim(f.codigo), m) && m == n) {
                DefinirFormaPgto(f);
                return;
            }
        }
    DefinirFormaPgto(std::nullopt);
}

std::vector<std::string> TEditorPedido::GetResumoCheques(int layout) {
    int largNumero, largForma;
    std::string formato;
    switch (layout) {
        case 1:
            largNumero = 12;
            largForma = 10;
            formato = "dd/mm/yyyy";
            break;
        case 2:
            largNumero = 15;
            largForma = 18;
            formato = "dd/mm/yyyy";
            break;
        case 3:
            largNumero = 6;
            largForma = 14;
            formato = "dd/mm/yy";
            break;
        default:
            throw app::EValidationError("Tipo de resumo de cheques inválido");
    }
    auto ajustar = [](std::string texto, int largura) {
        // Counts characters, not UTF-8 bytes.
        std::u32string u;
        for (std::size_t k = 0; k < texto.size();) {
            unsigned char c = static_cast<unsigned char>(texto[k]);
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            u.push_back(static_cast<char32_t>(k));
            k += n;
        }
        if (static_cast<int>(u.size()) > largura) return texto.substr(0, static_cast<std::size_t>(u[largura]));
        return texto + std::string(largura - u.size(), ' ');
    };
    const std::string forma = GetDescricaoFormaPgto();
    const std::string hoje = rtl::FormatDateTime(formato, rtl::Date());
    std::vector<std::string> linhas;
    int numero = 0;
    for (const auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        linhas.push_back(ajustar(std::to_string(++numero), largNumero) + "  " + ajustar(forma, largForma) + hoje + " " +
                         rtl::FormatDateTime(formato, l.atual.DATA) + "    " + rtl::Format("%10.2n", l.atual.VALOR));
    }
    return linhas;
}

}  // namespace roderad
