#pragma once
// TCotacao: purchase quotations (COTACAO), with their lines (COTACAO_ITENS,
// one per product) and, under each line, the suppliers asked to quote it
// (COTACAO_FORN). The main dataset cdsDados nests cdsItens, which nests
// cdsFornecedores; changes stay in the client until the object writes them.
//
// Writing (Gravar, AlterarStatus, IncluirItemCotacaoAutomatica) sends every
// pending row through the provider in the object's transaction, master rows
// before their nested rows (deletions the other way round). Each written row
// leaves its history (purchase requests linked or reopened, system-log lines)
// and one change-log entry in TBL_LORVANE_LOG in the same transaction. The
// whole write runs under a savepoint: a row that fails (a refusal, a database
// error, a change-log entry that cannot be written) undoes every row of the
// write, keeps the batch pending in the client, records the error text
// (UltimoErro) and ends in the silent abort.
//
// Only IncluirItemCotacaoAutomatica commits: it commits (or, on failure, rolls
// back) the object's transaction, keeping its context. Two stations adding
// products at once take turns on a per-company lock row (COTACAO_TRAVA) taken
// first, so each product lands once in the company's one open quotation.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "brevanto/uDataSetBizObj.h"
#include "db/ClientDataSet.h"
#include "db/Query.h"
#include "uAmbienteCompras.h"

namespace db {
class Statement;
class Transaction;
}  // namespace db

namespace brevanto {

class TBaseProdutos;

class TCotacao : public TDataSetBizObj {
public:
    // On the given database and transaction, following the settings given.
    TCotacao(db::Database* database, db::Transaction* transaction, TConfigCompras config);
    ~TCotacao() override;

    db::TIBQuery qryItens;
    db::TIBQuery qryFornecedores;
    db::TClientDataSet cdsDados;
    db::TClientDataSet cdsItens;
    db::TClientDataSet cdsFornecedores;
    db::TDataSet& DataSet() override { return cdsDados; }

    // The current company's quotation with this row id ("c.row_id is null"
    // for Null); repeated lines and supplier rows are removed. True when found.
    bool Localizar(const rtl::Variant& chave) override;
    // The current company's quotation with this number (-1: the empty set).
    bool AbrirPorCodigo(std::int32_t codigo);
    // Every quotation of the current company; the arguments are not used.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // A quotation with this row id exists (in the object's database and transaction).
    bool Existe(const rtl::Variant& chave) override;
    virtual void OperacaoVazia() {}

    // Posts what is being edited and writes every pending row; a failure ends
    // in the silent abort with UltimoErro set.
    void Gravar() override;
    // The status letter of the current quotation.
    std::string GetStatus();
    // Sets the current quotation's status and writes it at once; a failed
    // write raises EOperacaoInvalida.
    void AlterarStatus(const std::string& status);
    // Puts the product into the current company's open quotation ("A" or
    // "E"), creating one when none is open; nothing when the product already
    // is in an open quotation. Commits the object's transaction on success,
    // rolls it back on failure (a write failure is raised as its own text).
    // unidade: the unit qtde is stated in ("" for the line's own unit); the
    // line asks for the same goods in its unit (QtdeNaUnidade), or the
    // product is refused.
    void IncluirItemCotacaoAutomatica(const std::string& codigoProduto, const std::string& solicitador,
                                      const std::string& observacao, double qtde, const std::string& unidade = "");
    // Deletes repeated lines (by product) and repeated supplier rows of the
    // current line (by supplier), keeping the first of each.
    void RemoverDuplicados();
    // Inserts a supplier row, on the current line, for every candidate of
    // the rule that the line does not have yet.
    void IncluirFornecedoresAutomaticos(const std::string& codigoProduto, std::int32_t regra);

    // Field rules and lookups (set on the fields when the data opens).
    void DoVerificarSeProdutoCadastrado(db::TField& campo);
    void CarregarDadosProduto(db::TField& campo);
    void CarregarFornecedor(db::TField& campo);

    // The error text of the last failed write ("" after a clean one).
    const std::string& UltimoErro() const { return ultimoErro_; }
    // Registered units of measure, read when the quotations open.
    const std::vector<std::string>& UnidadesMedida() const { return unidades_; }
    // The stock sector the lines read (1001 with separate fiscal stock, else 1).
    std::int32_t SetorEstoque() const;

    // Number of an open ("A" or "E") quotation of the current company, the
    // lowest first; 0 when there is none. Read in the database and transaction given.
    static std::int32_t ObterCotacaoAberta(db::Database& banco, db::Transaction& transacao);
    // A line of the product exists in an open quotation.
    static bool ProdutoEmCotacaoAberta(const std::string& codigoProduto, db::Database& banco,
                                       db::Transaction& transacao);
    // The unit a quotation line of the product is asked in: its first unit
    // of produtos_unidades (by id); "" when it has none.
    static std::string UnidadeCompra(const std::string& codigoProduto, db::Database& banco, db::Transaction& transacao);
    // A quantity of the product stated in unidadeDe restated in unidadePara,
    // the same goods: through each unit's fator_conv (how many of the
    // product's own unit one holds; the product's own unit holds one when
    // produtos_unidades does not name it). A unit the product does not know,
    // or an amount the other unit cannot state exactly (to the thousandth, as
    // a quotation line keeps it), is refused in words naming the product
    // (core::EValidationError).
    static double QtdeNaUnidade(const std::string& codigoProduto, double qtde, const std::string& unidadeDe,
                                const std::string& unidadePara, db::Database& banco, db::Transaction& transacao);
    // Sum of the quantities of the product's open approved purchase requests
    // (0: none), read in the database and transaction given.
    static double QtdeSolicitacoesAprovadas(const std::string& codigoProduto, db::Database& banco,
                                            db::Transaction& transacao);

    // The statement of the candidate suppliers of a product under a rule
    // (1 to 7; "" for any other rule). Its one parameter is :acodproduto.
    static std::string SQLFornecedoresAutomaticos(std::int32_t regra);
    // The candidate suppliers of a product under the rule, in the order the
    // statement gives them, each once; none for rule 0 or a blank code. Only
    // suppliers with a CNPJ and an e-mail are candidates.
    static std::vector<std::int32_t> FornecedoresAutomaticos(const std::string& codigoProduto, std::int32_t regra,
                                                             db::Database& banco, db::Transaction& transacao);

    // The statements of the lines and of the supplier rows.
    static std::string SQLItens();
    static std::string SQLFornecedores();

private:
    struct Gravacao;
    void Montar();
    bool Abrir(const std::string& where, const rtl::Variant& valor);
    void PrepararCampos();
    void PrepararCamposItens(db::TDataSet& ds);
    void PrepararCamposFornecedores(db::TDataSet& ds);
    void ExigirSupervisor();
    bool StatusFechado();
    void LinhaAntesPost(db::TDataSet& ds);
    void AntesGravarRegistro(db::TDataSet& source, db::TDataSet& delta, db::TUpdateKind kind);
    void AposGravarRegistro(db::TDataSet& source, db::TDataSet& delta, db::TUpdateKind kind);
    void GravarLog(db::TDataSet& source, db::TDataSet& delta, db::TUpdateKind kind);
    void VincularSolicitacoes(const std::string& produto, std::int32_t numero);
    void ReabrirSolicitacoes(const std::string& produto, std::int32_t numero);
    std::int32_t NumeroCotacaoDe(std::int32_t cotacaoId);
    double QtdeSolicitacoesAprovadasEm(const std::string& codigoProduto);
    void DescartarPendentes();
    // Writes the pending rows under a savepoint; false (and UltimoErro) on failure.
    bool GravarPendentes();
    void TravarEmpresa();
    // A statement of this object's own, on its database and transaction,
    // prepared on first use and kept for the next calls with the same text.
    db::Statement& Comando(const std::string& sql);
    // One change-log entry of the write (GravarLogCotacao on a kept statement).
    void RegistrarLog(const std::string& tabela, char operacao);

    std::vector<std::string> unidades_;
    std::string ultimoErro_;
    std::unique_ptr<Gravacao> gravacao_;
    std::map<std::string, std::unique_ptr<db::Statement>> comandos_;
    // The products reader of the automatic addition, kept between calls.
    std::unique_ptr<TBaseProdutos> produtos_;
    // Inside Abrir, which reads the units of measure once after the opening.
    bool abrindo_ = false;
    std::int32_t proximoIdProvisorio_ = 0;
    std::set<std::string> codigosLinhas_;
    std::int32_t maiorNumItem_ = 0;
    bool carregandoProduto_ = false;
    bool linhaNova_ = false;
    bool carregandoFornecedor_ = false;
    bool excluindoCotacao_ = false;
    bool removendoDuplicados_ = false;
    bool incluindoFornecedores_ = false;
    bool permitirAlterarPreco_ = false;
    TConfigCompras config_;
};

}  // namespace brevanto
