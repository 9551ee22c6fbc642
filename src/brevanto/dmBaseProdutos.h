#pragma once
// TBaseProdutos: the business object of the product register (PRODUTOS of the
// current company, with the manufacturer's name). It opens products by code,
// barcode (scale labels too) or reference, validates and numbers them, fills
// the defaults of a new product, writes the row digest, keeps the WMS server
// informed of new and changed products, answers prices per price table and the
// tree of similar products, and passes every stock operation of the current
// product to its stock strategy (IEstoque) with the product-level rules:
// services have no stock, a product must be open, a sector must be set,
// products in a stock count are refused, no movement may be dated before the
// product's initialization, and stock is enforced unless the company sells
// without stock.
//
// Keys, codes and texts typed by users reach SQL as bound parameters. Nothing
// here commits: the owner of the transaction does.
#include <cstdint>
#include <memory>
#include <string>

#include "rtl/DateTime.h"
#include "rtl/Variant.h"
#include "uDataSetBizObj.h"
#include "uEstoqueIntf.h"

namespace core {
class IBundle;
class ICriteria;
}  // namespace core

namespace db {
class TClientDataSet;
}

namespace brevanto {

class IConnectionSession;
class ITabelaPrecos;

class IPesquisaProdutos {
public:
    virtual ~IPesquisaProdutos() = default;
    // Opens the products the criteria selects (every company when its WHERE
    // text is blank); `total` gets their count. True when not empty.
    virtual bool Pesquisar(const std::shared_ptr<core::ICriteria>& criteria, std::int32_t& total) = 0;
};

class TBaseProdutos : public TDataSetBizObj, public IPesquisaProdutos {
public:
    // What the main query does after a write: the program's own products
    // object (made at start-up, the one the screens browse) reads the written
    // row back; an object made for a unit of work in its caller's transaction
    // leaves the query as it is.
    enum class TAposGravar { ReleLinha, MantemConsulta };
    TBaseProdutos(db::Database* database, db::Transaction* transaction, bool validarReservas, bool tipoHistorico,
                  TAposGravar aposGravar = TAposGravar::MantemConsulta);
    ~TBaseProdutos() override;

    // ---- opening (the current company's products) ----
    bool Localizar(const rtl::Variant& chave) override;
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes = -1) override;
    // Any company.
    bool Existe(const rtl::Variant& chave) override;
    bool AbrirPorCodigo(const std::string& codigo);
    bool AbrirPorCodigoBarras(const std::string& codigoBarras);
    bool AbrirPorReferencia(const std::string& referencia);
    bool Pesquisar(const std::shared_ptr<core::ICriteria>& criteria, std::int32_t& total) override;
    // A scanned code: with the station's barcodes on, scale labels (13 digits
    // beginning with "2") open by the label's product code and, for price
    // labels, give the quantity (label value / sale price); other codes open by
    // barcode. Without barcodes: by reference when the company looks products
    // up by reference, else by code.
    bool LocalizarPorCodigoBarras(const std::string& codigo, bool& etiquetaBalanca, double& quantidade);

    // ---- rules ----
    // Raises core::EValidationError on the first broken rule.
    virtual void Validar(db::TDataSet& dataSet);
    // The next code from generator produtos_cod_idgen (with check digit and the
    // company's offset when asked), padded to the configured digits.
    std::string GerarCodigo(bool comDigito);
    // The next free code when none is given (the numeric maximum plus one).
    std::string ProximoCodigoLivre();
    // The price of the current product for a price table (TTabelaPreco ordinal).
    double GetPreco(int tabela);
    // The price list of the current product (on this object's transaction).
    std::shared_ptr<ITabelaPrecos> GetTabelaPrecos();
    // The row digest of the current row.
    std::string GetMD5();
    // Fills the in-memory dataset with the tree of products similar to the code,
    // reading on the session given (required; it is not committed here).
    void ProjetarItensPedidoCompra(db::TClientDataSet& dataSet, const std::string& codigo,
                                   std::shared_ptr<IConnectionSession> sessao,
                                   const std::shared_ptr<core::IBundle>& opcoes, const std::string& empresa);
    // The WMS service of the company's parameters (Null values go as "").
    void EnviarProdutoWms(const rtl::Variant& codigo, const rtl::Variant& descricao, rtl::Variant& productId,
                          const rtl::Variant& codBarras, const rtl::Variant& referencia);
    void AtualizarProdutoWms(const rtl::Variant& productId, const rtl::Variant& codigo, const rtl::Variant& codBarras,
                             const rtl::Variant& referencia, const rtl::Variant& descricao);

    // ---- accessors of the current row ----
    std::string GetACodProduto();
    std::string GetACodBarras();
    std::string GetAReferencia();
    std::string GetADescricao();
    std::string GetAUnidade();
    std::string GetALocalizacao();
    std::string GetALegendaAliquota();
    std::string GetTipoproduto();
    std::string GetClass_Fiscal();
    std::string GetAobservacao();
    std::string GetAsituacaotrib();
    std::string GetFabricante();
    std::string GetMarca();
    std::string GetAobs_Complementar();
    std::string GetProduct_ID();
    std::int32_t GetICodForn();
    std::int32_t GetAposicaoaliquota();
    std::int32_t GetID();
    double GetNPrecoVenda();
    double GetNPrecoVendaLiq();
    double GetNPreco_A();
    double GetNPreco_B();
    double GetNQtdeAtacado();
    double GetAEmbalagem();
    double GetNoutros();
    double GetNestoqatual();
    double GetNestoqreserv();
    double GetNestoquemin();
    double GetNprecoatacado_ap();
    double GetNprecoatacado_av();
    double GetNpeso_Bruto();
    double GetNpeso_Liq();
    double GetNipi_Venda();
    double GetNprecotransf();
    double GetNpontoressup();
    bool GetLinativo();
    bool GetVenda_Frac();
    rtl::TDateTime GetDencerramento();
    rtl::TDateTime GetDult_Atlz_Preco();
    rtl::Variant GetAClasse();
    rtl::Variant GetDultimacompra();

    // ---- stock: product-level tests and guards ----
    // Types "2" and "3" are services, which have no stock.
    bool ControlaEstoque();
    bool IsServico() { return !ControlaEstoque(); }
    bool IsTipoEstocavel();
    bool ExigeEstoque() { return ControlaEstoque() && IsTipoEstocavel(); }
    // The default sector's available stock covers the quantity (tolerance
    // 0.0001), or stock is not enforced; false when no stock is required.
    bool TemEstoqueSuficiente(const rtl::Variant& setor, double quantidade);
    void VerificarProduto();
    void VerificarSetor();
    void VerificarBalanco();
    void VerificarDataInicializacao(rtl::TDateTime data);

    // ---- stock: sector and order ----
    // An unassigned value raises "Setor inválido"; below 0 means the default sector.
    void SetSetor(const rtl::Variant& setor);
    const rtl::Variant& GetSetor() const { return setor_; }
    void SetPedido_ID(std::int32_t pedidoId) { pedidoId_ = pedidoId; }
    std::int32_t GetPedido_ID() const { return pedidoId_; }
    bool EstoqueObrigatorio() const { return estoqueObrigatorio_; }

    // ---- stock: queries ----
    double GetEstoqueSetor(const rtl::Variant& setores, TTipoEstoque tipo);
    double GetEstoqueReservadoSetor(const rtl::Variant& setores);
    double GetEstoqueAtual();
    double GetEstoqueReservado();
    // GetEstoqueAtual and GetEstoqueReservado in one read.
    void GetEstoqueAtualEReservado(double& atual, double& reservado);
    bool EstoqueInicializado();
    void InicializarSeNecessario(double quantidade, rtl::TDateTime data);
    void CancelarReservasDoPedido(std::int32_t pedidoId);

    // ---- stock: operations (signed quantities: a negative one is an exit) ----
    virtual void BaixaEstoque(double quantidade);
    virtual void BaixarReserv(double quantidade);
    // Guard of every initialization (reserved stock, services).
    virtual void InicializarEstoque();
    virtual void MovimentarReserva(double quantidade);
    virtual std::shared_ptr<IEstoque> CriarEstrategiaEstoque();
    virtual void MovimentarEstoque(const rtl::Variant& numNota, const rtl::Variant& fornecedor, rtl::TDateTime data,
                                   double quantidade, const rtl::Variant& devolucaoId, const std::string& observacao);
    virtual void MovimentarEstoque(const rtl::Variant& numNota, const rtl::Variant& cliente, rtl::TDateTime data,
                                   double quantidade, const std::string& observacao);
    virtual void MovimentarEstoque(const std::string& observacao, rtl::TDateTime data, double quantidade,
                                   bool doReservado);
    virtual void MovimentarEstoque(const std::string& observacao, const rtl::Variant& numNota, rtl::TDateTime data,
                                   double quantidade, bool doReservado);
    virtual void Reservar(double quantidade);
    virtual void RecupReserv(double quantidade);
    virtual void ReservarPeloPedido(std::int32_t pedidoId, bool validar, bool limitarDisponivel);
    virtual void DefinirEstoqueInicial(double quantidade, rtl::TDateTime data);
    virtual void EntradaEstoqueBloqueado(const rtl::Variant& numNota, const rtl::Variant& fornecedor,
                                         rtl::TDateTime data, double quantidade, const std::string& observacao);
    virtual void SaidaEstoqueBloqueado(const rtl::Variant& numNota, const rtl::Variant& fornecedor, rtl::TDateTime data,
                                       double quantidade, const std::string& observacao);
    virtual void DefinirEstoqueInicial(const rtl::Variant& setor, double quantidade, rtl::TDateTime data);

    // The stock strategy (made on first use on this object's database and
    // transaction); raises when no strategy is available.
    IEstoque& Estoque();
    // Follows the new transaction with the strategy too.
    void SetTransaction(db::Transaction* transaction) override;

    bool CriadoEmTransacao() const { return criadoEmTransacao_; }
    bool ValidarReservas() const { return validarReservas_; }
    bool TipoHistorico() const { return tipoHistorico_; }

protected:
    // Handlers of the main query and the provider.
    virtual void qryDadosAfterOpen(db::TDataSet& dataSet);
    virtual void qryDadosBeforeEdit(db::TDataSet& dataSet);
    virtual void qryDadosNewRecord(db::TDataSet& dataSet);
    virtual void qryDadosBeforePost(db::TDataSet& dataSet);
    virtual void qryDadosUpdateRecord(db::TDataSet& dataSet, db::TUpdateKind kind, db::TUpdateAction& action);
    virtual void qryDadosCalcFields(db::TDataSet& dataSet);
    // After post and after delete: apply, run a pending initialization, refresh.
    virtual void ApplyChanges(db::TDataSet& dataSet);
    virtual void qryDadosAfterCancelProdutos(db::TDataSet& dataSet);
    void dspDadosBeforeUpdateRecordProdutos(db::TDataSetProvider& provider, db::TDataSet& source, db::TDataSet& delta,
                                            db::TUpdateKind kind, bool& applied);
    void dspDadosAfterUpdateRecord(db::TDataSetProvider& provider, db::TDataSet& source, db::TDataSet& delta,
                                   db::TUpdateKind kind);

    // The current company's code and the logged user's.
    static std::string Empresa();
    static std::int32_t Usuario();
    // The sector as an integer ("Setor inválido" when Null).
    std::int32_t SetorAtual();
    // Recursive reading of similar products.
    void LerSemelhantes(db::TClientDataSet& dataSet, const std::string& codigo, IConnectionSession& sessao,
                        const std::string& empresa);

private:
    void Montar();
    // Closes, sets the WHERE list (and the order when given), rebuilds the
    // statement only when its text changes, binds and opens.
    bool Reabrir(const std::vector<std::string>& where, const db::TParamValues& parametros, const std::string* ordem);
    std::string NovoCodigoAoGravar();

    rtl::Variant setor_;
    std::int32_t pedidoId_ = 0;
    bool estoqueObrigatorio_ = true;
    bool validarReservas_ = false;
    bool tipoHistorico_ = false;
    bool criadoEmTransacao_ = false;
    std::shared_ptr<IEstoque> estrategia_;
    bool inicializacaoPendente_ = false;
    double quantidadeInicial_ = 0;
    bool estavaEditando_ = false;
    bool apenasSaiListaPrecos_ = false;
    std::string codigoRaiz_;
    int profundidade_ = 0;
    // The text built for the last opening and the query's text after it.
    std::string sqlMontado_, sqlAberto_;
};

// Modulo 11 with weights 2, 3, 4... from the rightmost digit; a remainder of 10 gives "0".
std::string CalcularDigitoVerificador(const std::string& codigo);
// "Tributado", "Substituição tributária", ... "(Não suportado)".
std::string DescricaoLegendaAliquota(const std::string& legenda);
// The description of a two-digit ICMS CST, "(Não suportado)" for others.
std::string DescricaoCST(const std::string& cst);

}  // namespace brevanto
