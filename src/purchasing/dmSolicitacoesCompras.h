#pragma once
// TSolicitacoesCompras: purchase requests (SOLICITACOES_COMPRAS) with their
// history, events and attachments. The main dataset is a client dataset over
// the list query; every written request leaves a history row, and the class
// functions run the request workflow (approval, putting in process) in the
// caller's transaction, never committing.
#include <cstdint>
#include <string>
#include <vector>

#include "brevanto/uDataSetBizObj.h"
#include "db/ClientDataSet.h"
#include "uAmbienteCompras.h"

namespace brevanto {

class TSolicitacoesCompras : public TDataSetBizObj {
public:
    // On the given database and transaction, typed product codes stored as
    // the settings say; without the child lists.
    TSolicitacoesCompras(db::Database* database, db::Transaction* transaction, TConfigCompras config);
    ~TSolicitacoesCompras() override;

    db::TClientDataSet cdsDados;
    db::TDataSet& DataSet() override { return cdsDados; }

    // "sc.id = <key>" ("sc.id is null" for Null); true when a row was found.
    bool Localizar(const rtl::Variant& chave) override;
    // The current company's requests; the order text and options are not used.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;

    // Texts of the code letters ("" for any other value).
    static std::string DescricaoTipo(const std::string& tipo);
    static std::string DescricaoOrigem(const std::string& origem);
    static std::string DescricaoStatus(const std::string& status);
    static std::string DescricaoStatusAprovacao(const std::string& status);

    // The SQL of the list query without conditions.
    std::string SQLLista() const { return qryDados.BuildSQL(); }
    // The error text of the last failed write ("" after a clean one).
    const std::string& UltimoErro() const { return ultimoErro_; }

    // ---- field accessors of the current row ----
    std::int32_t GetId();
    std::string GetTipo();
    std::string GetStatus();
    std::string GetStatusAprov();
    std::string GetObservacoes();
    std::string GetCodigoProduto();
    double GetQtde();
    std::string GetNomeSolicitador();
    void SetDescricao(const std::string& v);
    void SetTipo(const std::string& v);
    void SetDhNecessidade(rtl::TDateTime v);
    void SetDhLimite(rtl::TDateTime v);
    void SetOrigem(const std::string& v);
    void SetStatus(const std::string& v);
    void SetObservacoes(const std::string& v);
    void SetCodigoProduto(const std::string& v);
    void SetReferenciaProduto(const std::string& v);
    void SetCodBarrasProduto(const std::string& v);
    void SetDescricaoProduto(const std::string& v);
    void SetDetalhesProduto(const std::string& v);
    void SetUnidadeProduto(const std::string& v);
    void SetQtde(double v);
    void SetNomeSolicitador(const std::string& v);

    // ---- workflow (in the database and transaction given; nothing is committed) ----
    // One history row; usuario -1 is the logged user; an empty status records
    // the request's current one. Raises ERecNotFoundError for an unknown request.
    static void GravarHistorico(std::int32_t id, const std::string& texto, const std::string& status,
                                std::int32_t usuario, db::Database& banco, db::Transaction& transacao);
    // One event row, numbered after the request's last event.
    static void GravarEvento(std::int32_t id, const std::string& tipo, const std::string& descricao,
                             db::Database& banco, db::Transaction& transacao);
    // The checks before approval; raise ERecNotFoundError with the refusal.
    static void ValidarAprovacao(std::int32_t id, db::Database& banco, db::Transaction& transacao);
    // Approves: status and approval status "A", event "000005" and a history row.
    static void AprovarSolicitacao(std::int32_t id, const std::string& motivo, db::Database& banco,
                                   db::Transaction& transacao);
    // Status "P" and a history row when the request exists.
    static void ColocarEmProcesso(std::int32_t id, const std::string& motivo, db::Database& banco,
                                  db::Transaction& transacao);
    // A request of the product in status "A" exists (read in the database and transaction given).
    static bool ExisteSolicitacaoAberta(const std::string& codigoProduto, db::Database& banco,
                                        db::Transaction& transacao);
    // A request of the product in status "P" exists (read in the database and transaction given).
    static bool ExisteSolicitacaoEmProcesso(const std::string& codigoProduto, db::Database& banco,
                                            db::Transaction& transacao);
    // The statement text of the requests in process of a product.
    static std::string SQLSolicitacaoEmProcesso();

    // The product code as stored: zero-padded to the configured digits unless
    // codes are references or barcodes (digitos <= 0: unchanged).
    static std::string FormatarCodigoProduto(const std::string& texto, bool referenciaOuCodigo, bool usarCodBarras,
                                             std::int32_t digitos);

    // The product's check: a blank code passes, an unknown one is refused.
    void DoVerificarSeProdutoCadastrado(db::TField& campo);
    // Fills the product columns of the row from the product with the code.
    void CarregarDadosProduto(db::TField& campo);
    // The units of the current product, in the order they were registered.
    const std::vector<std::string>& UnidadesProduto() const { return unidades_; }

private:
    void Montar();
    void PrepararCampos(db::TDataSet& ds);
    void AbrirUnidadesProduto(const std::string& codigo);
    void AbrirTodasUnidades();
    std::vector<std::string> unidades_;
    bool carregandoProduto_ = false;
    bool Abrir(const std::string& where);
    void AntesGravarRegistro(db::TDataSet& delta, db::TUpdateKind kind);
    void AposGravarRegistro(db::TDataSet& delta, db::TUpdateKind kind);
    std::string ultimoErro_;
    TConfigCompras config_;
};

}  // namespace brevanto
