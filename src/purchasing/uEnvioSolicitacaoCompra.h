#pragma once
// The send flow shared by the two purchase-request screens: the checks of the
// simplified form, the request written through TSolicitacoesCompras, the
// automatic approval and the automatic quotation, as the settings given ask.
// Everything runs in the database and transaction the caller gives (the
// screens give the program's connection and its default transaction): the
// request (and its approval) is committed on its own before the quotation
// step; the quotation step commits the quotation with its move to "E". A
// failing step rolls that transaction back (context kept) and raises again;
// a request committed before stays committed.
#include <cstdint>
#include <string>

#include "rtl/DateTime.h"
#include "uAmbienteCompras.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

struct TDadosSolicitacaoCompra {
    std::string descricao;
    rtl::TDateTime dhNecessidade = 0;
    rtl::TDateTime dhLimite = 0;
    std::string nomeSolicitador;
    // "R" routine, "E" emergency, "N" a product not registered yet.
    std::string tipo = "R";
    std::string observacoes;
    std::string unidade;
    double qtde = 0;
    std::string codigoProduto;
    std::string referenciaProduto;
    std::string codBarrasProduto;
    std::string descricaoProduto;
    std::string detalhesProduto;
    // The unit given here stays, even when the product lookup brings another.
    bool manterUnidade = false;

    friend bool operator==(const TDadosSolicitacaoCompra&, const TDadosSolicitacaoCompra&) = default;
};

// The input checks of the simplified form, in their order; each refusal is a
// core::EValidationError. produtoCarregado: a registered product is loaded.
// The unit is looked up in the database and transaction given.
void ValidarDadosSolicitacao(const TDadosSolicitacaoCompra& dados, bool produtoCarregado, db::Database& banco,
                             db::Transaction& transacao);

// Writes a new request (fields in the screens' order), approves it when the
// type is not "N" and automatic approval is on, and commits. Returns its id.
// A refused write ends in the silent abort, as the request object does.
std::int32_t GravarSolicitacaoCompra(const TDadosSolicitacaoCompra& dados, const TConfigCompras& config,
                                     db::Database& banco, db::Transaction& transacao);

// The approval step alone (type not "N" and automatic approval on), then a commit.
void AprovarSolicitacaoAutomatica(std::int32_t id, const std::string& tipo, const TConfigCompras& config,
                                  db::Database& banco, db::Transaction& transacao);

// When the company sends requests to the automatic quotation (and the type is
// not "N"): puts the product in the open quotation and moves a quotation still
// in "A" to "E", committing both. True when the quotation step ran. unidade:
// the unit qtde is stated in ("" for the quotation line's own); the line asks
// for the same goods in its unit, or the product is refused
// (TCotacao::QtdeNaUnidade).
bool EnviarSolicitacaoParaCotacao(const std::string& tipo, const std::string& codigoProduto,
                                  const std::string& solicitador, const std::string& observacoes, double qtde,
                                  const TConfigCompras& config, db::Database& banco, db::Transaction& transacao,
                                  const std::string& unidade = "");

// Before a request is written: when it would go to the automatic quotation
// (type not "N", the company sending requests there, its product in no open
// quotation yet), its quantity in the unit the request keeps must be the same
// goods in the quotation line's unit; else the refusal in words naming the
// product (core::EValidationError), and nothing is written.
void ValidarQtdeCotacao(const TDadosSolicitacaoCompra& dados, const TConfigCompras& config, db::Database& banco,
                        db::Transaction& transacao);

// The quotation step of a stored request (id): EnviarSolicitacaoParaCotacao
// with what the stored request holds (dados: what was written; the unit as
// stored, which the product lookup may have set). A refused
// quotation is raised again as core::EOperationError: its message, then a
// line saying that the request stayed stored without entering the quotation
// (that line alone for the silent abort).
bool EnviarSolicitacaoGravadaParaCotacao(std::int32_t id, const TDadosSolicitacaoCompra& dados,
                                         const TConfigCompras& config, db::Database& banco, db::Transaction& transacao);

}  // namespace brevanto
